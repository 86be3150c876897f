// Test estimates made with the estimate database creator, their task table
// replaced by the tasks a test lists.
#pragma once

#include "database/EstimateDatabase.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "platform/sheet/Workbook.h"
#include "TestSupport.h"

#include <QFile>
#include <QString>

#include <vector>

#include <gtest/gtest.h>

namespace tasks::test {

// One WordProc record as a test lists it. MakeEstimate stores these values as given and derives
// neither key nor position from the other, so a test must list positions that agree with its keys.
struct TaskSpec {
    TaskSpec(QString k, int p, QString l, double q = 1, double c = 0, int o = 0, QString f = {})
        : key(std::move(k)), position(p), label(std::move(l)), quantity(q), costPerUnit(c), option(o),
          formatString(std::move(f))
    {
    }
    QString key;
    int position = 0;
    QString label;
    double quantity = 1;
    double costPerUnit = 0; // WPRPRDataFromMinute
    int option = 0;
    QString formatString; // empty: none stored
    QString unit = QStringLiteral("U");
};

// Creates an estimate file through the database creator, swaps its tasks for `specs` and returns
// the path for the caller to open. Tables other than WordProc keep what the creator put in them,
// so a test that counts minute lines has to clear Minute itself.
inline QString MakeEstimate(const QString& name, const std::vector<TaskSpec>& specs)
{
    const QString path = testsupport::Home() + name + QStringLiteral(".DEV");
    database::CreateEstimateDatabase(path, true, false, false);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    // Any task the creator wrote goes first; otherwise it would stand among the listed ones and
    // shift what the tests count.
    db.Execute(QStringLiteral("DELETE FROM WordProc"));
    dao::Recordset records = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    for (const TaskSpec& s : specs) {
        records.AddNew();
        records("WPRIndex").setValue(s.key);
        records("WPRPosOnScreen").setValue(s.position);
        records("WPRLabel").setValue(s.label);
        records("WPRUnit").setValue(s.unit);
        records("WPRQuantity").setValue(s.quantity);
        records("WPRPRDataFromMinute").setValue(s.costPerUnit);
        // Derived here so that the total agrees with its two stored factors: quantity 1 at cost 7
        // gives 7, and quantity 0 gives 0.
        records("WPRTotalPrice").setValue(s.costPerUnit * s.quantity);
        records("WPRIsAnOption").setValue(s.option);
        if (!s.formatString.isEmpty())
            StoreRowFormatString(records, s.formatString);
        records.Update();
    }
    records.Close();
    db.Close();
    return path;
}

// The template written where a test can load it.
inline QString TemplatePath()
{
    const QString path = testsupport::Home() + TemplateFileName;
    if (!QFile::exists(path)) {
        sheet::Workbook book;
        BuildPstSheetTemplate(book);
        book.write(path);
    }
    return path;
}

// Root; A with A.1 and the option A.OPT; B.
inline const std::vector<TaskSpec> BranchWithOption = {
    {QStringLiteral("0100000000000000"), 0, QString()},
    {QStringLiteral("0101000000000000"), 1, QStringLiteral("A")},
    {QStringLiteral("0101010000000000"), 2, QStringLiteral("A.1"), 1, 4},
    {QStringLiteral("0101020000000000"), 3, QStringLiteral("A.OPT"), 1, 7, 1},
    {QStringLiteral("0102000000000000"), 4, QStringLiteral("B"), 1, 1}};

// The estimate of `BranchWithOption` (named `name`) opened, its tree read and its sheets rebuilt.
class BranchWithOptionBook : public testing::Test {
protected:
    // The order matters: the recordsets are opened and assigned before the tree is read from them,
    // and the rebuild needs both the cursor and the tree. Screen position p lands on task sheet
    // row p + 3, so B at position 4 is on row 7.
    void openBranchWithOption(const QString& name)
    {
        records_.open(workspace_, MakeEstimate(name, BranchWithOption));
        records_.assign();
        tree_ = FillTaskTree(records_.TaskRecordset);
        X_ScanDataFillSpreadSheet(book_, records_.WPRCloneRecordset, tree_, settings_, TemplatePath());
    }

    // Declared before the recordsets because members are destroyed in reverse order: the workspace
    // outlives the cursors opened in it.
    dao::Workspace workspace_ = dao::DBEngine::DefaultWorkspace();
    TaskRecordsets records_;
    TaskTree tree_;
    RebuildSettings settings_;
    sheet::Workbook book_;
};

} // namespace tasks::test
