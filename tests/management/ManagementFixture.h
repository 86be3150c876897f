// A management database made by the program in the test's home, with helpers that
// write clients and quotations the way the recording does.
#pragma once

#include "database/ManagementDatabase.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

// Each test has its own open base in db. A derived class that overrides TearDown must still call
// this one, or db is not closed there.
class ManagementTest : public testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(testsupport::Home() + "office");
        path = testsupport::Home() + "office/Base.TRC";
        database::CreateManagementDatabase(path);
        db = dao::DBEngine::OpenDatabase(path);
        startup::G().TempFolder = testsupport::Home() + "Temp/";
        QDir().mkpath(startup::G().TempFolder);
    }
    void TearDown() override { db.Close(); }

    void AddClient(const QString& number, const QString& company, const QString& address = {},
                   const QString& contact = {})
    {
        db.Execute("INSERT INTO Client ([CLI-Number], [CLI-Company], [CLI-Address], [CLI-ContactName]) "
                   "VALUES (?, ?, ?, ?)",
                   {number, company, address, contact});
    }
    // Stores the values untrimmed and unchecked, with state 1, which is also the state a newly
    // recorded quotation has.
    void AddQuotation(double key, const QString& client, const QString& number, const QString& title = {})
    {
        db.Execute("INSERT INTO Quotation ([QUO-VirtualNumber], [QUO-ClientNumber], [QUO-QuotationNumber], "
                   "[QUO-Title], [QUO-StoredState]) VALUES (?, ?, ?, ?, 1)",
                   {key, client, number, title});
    }
    // The fields an office's base adds to Quotation: 50 number and 40 text user values, then
    // the estimate file of the quotation.
    void AddOfficeFields()
    {
        dao::TableDef quotation = db.TableDefs()["Quotation"];
        // Allows an empty text as a value, and does so before the field joins the table.
        const auto append = [&quotation](const QString& name, dao::DataType type, int size) {
            dao::Field field = quotation.CreateField(name, type, size);
            field.setAllowZeroLength(true);
            quotation.Fields().Append(field);
        };
        // Numbers are padded to two digits, so value 7 is USR-Value07. Values 1 to 50 are doubles
        // without a size, 51 to 90 texts of 255.
        for (int n = 1; n <= 90; ++n)
            append(QString("USR-Value%1").arg(n, 2, 10, QChar('0')), n <= 50 ? dao::dbDouble : dao::dbText,
                   n <= 50 ? 0 : 255);
        append("FilePath", dao::dbText, 255);
    }
    // Takes the bare name of the list, from which the table and both fields are named: ProjectKind
    // gives ProjectKindTable with ProjectKindNumber and ProjectKindString. Each %1 is filled by
    // the one arg call.
    void AddListEntry(const QString& table, double number, const QString& text)
    {
        db.Execute(QString("INSERT INTO [%1Table] ([%1Number], [%1String]) VALUES (?, ?)").arg(table), {number, text});
    }
    // Returns the first field of each record as text, so a key comes back as "45001.5". The order
    // is the query's own, and a query without records gives an empty list.
    QStringList Column(const QString& sql)
    {
        QStringList values;
        for (dao::Recordset rs = db.OpenRecordset(sql, {}, dao::dbOpenSnapshot); !rs.EOF_(); rs.MoveNext())
            values << rs.Fields(0).Value().toString();
        return values;
    }

    QString path;
    dao::Database db;
};
