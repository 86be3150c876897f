// The workbook designer: a whole workbook on a large view with its formula bar and a tab per
// sheet, edited on a copy and given back when accepted.
#pragma once

#include <QDialog>

#include <memory>

class QPushButton;
class QTabBar;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace sheetcommands {

class WorkbookDesigner : public QDialog {
public:
    explicit WorkbookDesigner(const sheet::Workbook& book, QWidget* parent = nullptr);
    ~WorkbookDesigner() override;

    std::unique_ptr<sheet::Workbook> Copy;
    sheet::SheetView* View;
    QTabBar* Sheets;
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel
};

// Shows the designer over `book`; true when accepted and `book` took the copy.
bool DesignWorkbook(sheet::Workbook& book, QWidget* owner);

} // namespace sheetcommands
