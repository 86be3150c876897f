// An estimate as the text document sees it: a database of tasks, a task sheet
// and the window's document state, made by code.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include "database/EstimateDatabase.h"
#include "database/FieldFiles.h"
#include "exchange/word/Docx.h"
#include "exchange/word/WordDocumentWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/UserSettingsFolder.h"
#include "startup/WindowSlots.h"

#include <QFile>
#include <QStringList>

namespace wordtest {

// Stands in for the estimate window: the overrides hand out the public members below, so a test
// can prepare them, call the word functions and read back what those changed.
class WordTestWindow : public word::WordDocumentWindow {
public:
    // Tasks under the root by their keys, in tree order, with their labels.
    explicit WordTestWindow(const QList<QPair<QString, QString>>& tasks)
    {
        // The count gives each window a database file of its own, so several windows made in one
        // test do not meet in the same file.
        static int made = 0;
        const QString path = testsupport::Home() + QString("estimate%1.DEV").arg(++made);
        database::CreateEstimateDatabase(path, true, true, false);
        database = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // The tasks are written before the lasting recordset is opened, which is then put on its
        // index because a table recordset needs one for seeking.
        SetTasks(tasks);
        records = database.OpenRecordset("WordProc", dao::dbOpenTable);
        records.setIndex("MasterIndex");
    }

    // The task sheet's rows become these tasks; a task not yet recorded is added.
    void SetTasks(const QList<QPair<QString, QString>>& tasks)
    {
        sheet::Sheet& sheet = book.sheet(1);
        // Tasks start at row 4, with the label in column 1 and the key in column 10; the same row
        // number is stored as the task's position.
        int row = 4;
        for (const auto& [key, label] : tasks) {
            // A task already recorded keeps its row in the table, so calling this again with the
            // same keys changes the sheet but neither the stored labels nor owners.
            dao::Recordset known = database.OpenRecordset("SELECT WPRIndex FROM WordProc WHERE WPRIndex = ?", {key},
                                                          dao::dbOpenSnapshot);
            if (known.EOF_())
                database.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel) VALUES (?, ?, ?)",
                                 {key, row, label});
            sheet.setText(row, 1, label);
            sheet.setText(row, 10, key);
            ++row;
        }
        // Blanks the row after the last task, so the list ends there even if a longer one was set
        // before: two tasks fill rows 4 and 5 and clear row 6.
        sheet.setText(row, 1, QString());
        sheet.setText(row, 10, QString());
    }

    // A minute line; line 0 is the task's header line.
    void AddLine(const QString& key, int number, const QVariant& description, const QVariant& unit = {},
                 const QVariant& quantity = {}, const QString& freeField = "          ",
                 const QByteArray& attachment = {})
    {
        database.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, FreeField) "
                         "VALUES (?, ?, ?, ?, ?, ?)",
                         {key, number, description, unit, quantity, freeField});
        // Without an attachment the line is complete, and its DataTextString field is left as the
        // insertion made it.
        if (attachment.isEmpty())
            return;
        // The field is filled from a path, so the bytes pass through a file, which each call
        // overwrites.
        const QString file = testsupport::Home() + "attachment.bin";
        testsupport::WriteFile(file, attachment);
        // The line is opened again as a dynaset because a snapshot cannot be edited.
        dao::Recordset line = database.OpenRecordset("SELECT * FROM Minute WHERE TaskIndex = ? AND LineNumber = ?",
                                                     {key, number}, dao::dbOpenDynaset);
        line.Edit();
        EXPECT_EQ(database::StoreFileInField(line("DataTextString"), file), "");
        line.Update();
        line.Close();
    }
    ~WordTestWindow() override
    {
        // The recordset belongs to the database and is closed before it.
        records.Close();
        database.Close();
    }

    startup::EstimateWindowBase& WordBase() override { return base; }
    dao::Database WordDatabase() override { return database; }
    dao::Recordset& WordTaskRecords() override { return records; }
    sheet::Workbook& WordEstimateBook() override { return book; }
    sheet::Workbook& WordMinuteBook() override { return minuteBook; }
    QString WordOpenTask() const override { return openTask; }
    // Just raises the flag, which lets a test check whether a call marked the estimate as changed.
    void SetWordNeedToSave() override { needToSave = true; }
    double WordVatRate() const override { return 20; }
    QString WordCurrency() const override { return "EUR"; }
    word::WordDocumentState& WordState() override { return state; }

    QString Owner(const QString& key)
    {
        // Asks the database anew instead of using `records`, so the answer does not depend on
        // where that recordset stands and leaves its position alone.
        dao::Recordset owner =
            database.OpenRecordset("SELECT TheTaskOwner FROM WordProc WHERE WPRIndex = ?", {key}, dao::dbOpenSnapshot);
        return owner(0).Value().toString();
    }

    startup::EstimateWindowBase base;
    dao::Database database;
    dao::Recordset records;
    sheet::Workbook book;
    sheet::Workbook minuteBook;
    word::WordDocumentState state;
    QString openTask;
    bool needToSave = false;
};

// A word processor the tests can point at: a script that writes its arguments down.
inline QString
InstallOfficeDouble(const QByteArray& body = "printf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/started.txt\"\n")
{
    // The default script appends its arguments, one a line, to started.txt beside itself, so a
    // test can see how it was started. A body passed in replaces that, and then nothing is
    // recorded unless the body does it.
    const QString folder = testsupport::Home() + "office/";
    const QString program = folder + "soffice";
    testsupport::WriteFile(program, "#!/bin/sh\n" + body);
    // Without the right to execute, the script could not be started as a program.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return program;
}

// Makes `program` the word processor the program finds, the check to run again.
inline void UseWordProcessor(const QString& program)
{
    // Two lines, the second being the path. The flag is cleared as well, otherwise the result of
    // an earlier check would stand and the new path would not be looked at.
    testsupport::WriteFile(startup::KnownUserSettingsFolder() + "TRAPPPath2.INI",
                           ("MS WINWORD\r\n" + program + "\r\n").toUtf8());
    startup::G().WordVersionChecked = false;
}

inline QString MasterTemplate()
{
    return testsupport::BinaryFolder() + "/" + startup::DefaultWordMasterTemplate;
}

inline word::Docx LoadOrFail(const QString& path)
{
    QString error;
    // A failed load marks the test as failed with the reason, but the caller goes on with an empty
    // document: the fatal assertions of the test library cannot be used in a function that returns
    // a value.
    std::optional<word::Docx> docx = word::Docx::Load(path, error);
    EXPECT_TRUE(docx) << error.toStdString();
    return docx ? std::move(*docx) : word::Docx();
}

// The bookmarks of the tasks' headings, in document order.
inline QStringList TaskBookmarks(word::Docx& docx)
{
    QStringList names = docx.BookmarkNames();
    // The summary's own bookmark does not belong to a task and would upset comparisons with the
    // tasks' names.
    names.removeAll("summary");
    return names;
}

} // namespace wordtest
