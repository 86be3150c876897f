// The print areas and titles kept out of a workbook written for an office program of
// label "VS".
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <QString>

#include <vector>

namespace excel {

// The print areas and titles of every sheet, and the names that would carry them, out of
// the workbook while it is written; put back at the end.
class PrintNamesSetAside {
public:
    explicit PrintNamesSetAside(sheet::Workbook& book) : book_(book), current_(book.currentSheet())
    {
        for (int number = 1; number <= book.sheetCount(); ++number) {
            sheet::PageSetup& page = book.sheet(number).pageSetup();
            kept_.push_back(page);
            page.printArea = {};
            page.titleRow1 = page.titleRow2 = page.titleCol1 = page.titleCol2 = 0;
        }
        for (int scope = 0; scope <= book.sheetCount(); ++scope)
            for (const QString& name : {QStringLiteral("Print_Area"), QStringLiteral("Print_Titles")})
                if (const QString definition = book.nameDefinition(name, scope); !definition.isEmpty()) {
                    names_.push_back({name, definition, scope});
                    book.deleteName(name, scope);
                }
    }
    ~PrintNamesSetAside()
    {
        for (int number = 1; number <= int(kept_.size()); ++number)
            book_.sheet(number).pageSetup() = kept_[std::size_t(number - 1)];
        for (const KeptName& kept : names_)
            book_.defineName(kept.name, kept.definition, kept.scope);
        book_.setCurrentSheet(current_);
    }
    PrintNamesSetAside(const PrintNamesSetAside&) = delete;
    PrintNamesSetAside& operator=(const PrintNamesSetAside&) = delete;

private:
    struct KeptName {
        QString name;
        QString definition;
        int scope;
    };
    sheet::Workbook& book_;
    int current_;
    std::vector<sheet::PageSetup> kept_;
    std::vector<KeptName> names_;
};

} // namespace excel
