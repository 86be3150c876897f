// The import of workbook rows into the minute: the command of the minute's Data
// menu and the minute side of the insertion (the lines opened, the minutes
// switched, the run's end recalculated or taken back).
#pragma once

#include "estimate/minute/MinuteImportCommands.h"
#include "estimate/minute/MinuteViewService.h"
#include "transfer/ExcelRowsImport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace estimatewindow {

struct EstimateSession;

class RowsImportPart : public QObject, public transfer::ExcelRowsMinute, public minute::MinuteImportCommands {
public:
    RowsImportPart(EstimateSession& session, QObject* parent);

    // The file dialog, the import window until it closes, then the open minute recalculated.
    void StartExcelArticlesImport() override;
    // The workbook or delimited file imported last.
    QString YPortMyFile;

    dao::Database RowsEstimate() override;
    int RowsWindowSlot() const override;
    QString RowsOpenTask() const override;
    int RowsCurrentLine() const override { return minute_.CurrentMinuteLine(); }
    int RowsLastLine(const QString& key) override;
    void RowsOpenLines(const QString& key, int line, int count) override;
    void RowsWriteLines(const QString& key, int firstLine, const QStringList& fields,
                        const std::vector<QVariantList>& rows) override;
    void RowsLookUpLines(const QString& key, int first, int last) override;
    void RowsOpenTaskMinute(const QString& key) override;
    std::vector<int> RowsSubstitutionSlots() const override;
    void RowsImportEnded(bool failed) override;

private:
    EstimateSession& session_;
    minute::MinuteViewService& minute_;
    // The group windows the look-ups opened, closed at the import's end.
    std::vector<QPointer<QWidget>> groupWindowsToClose_;
};

} // namespace estimatewindow
