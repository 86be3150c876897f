// The import of workbook rows into the minute: the command of the minute's Data
// menu and the minute side of the insertion (the lines opened, the minutes
// switched, the run's end recalculated or taken back).
#pragma once

#include "estimate/minute/MinuteImportCommands.h"
#include "estimate/minute/MinuteRowProtection.h"
#include "transfer/ExcelRowsImport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace estimatewindow {

struct EstimateSession;

// What the rows import calls of the rest of the estimate window.
class RowsImportHost {
public:
    virtual ~RowsImportHost() = default;
    virtual int CurrentMinuteLine() const = 0;
    virtual void SwitchMinuteTo(const QString& key, bool openTheHat) = 0;
    virtual void MinuteRecalcTask() = 0;
    virtual minute::SubstitutionFields ShownSubstitutes() const = 0;
    // The open minute shown again from its records, keeping its place.
    virtual void QuicklyRebindTheODBC() = 0;
    // The minute recordset on the line of the active row; false on a row without one.
    virtual bool SetTheMinuteRecordset(bool moveDown) = 0;
};

class RowsImportPart : public QObject, public transfer::ExcelRowsMinute, public minute::MinuteImportCommands {
public:
    RowsImportPart(EstimateSession& session, RowsImportHost& host, QObject* parent);

    // The file dialog, the import window until it closes, then the open minute recalculated.
    void StartExcelArticlesImport() override;
    // The workbook or delimited file imported last.
    QString YPortMyFile;

    dao::Database RowsEstimate() override;
    int RowsWindowSlot() const override;
    QString RowsOpenTask() const override;
    int RowsCurrentLine() const override { return host_.CurrentMinuteLine(); }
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
    RowsImportHost& host_;
    // The group windows the look-ups opened, closed at the import's end.
    std::vector<QPointer<QWidget>> groupWindowsToClose_;
};

} // namespace estimatewindow
