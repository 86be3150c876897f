// Fixture of the tests of view N on a real estimate opened by the main window:
// its minute sheet filled as the nomenclature lays one article out (two line
// rows of two tasks, hidden, under the article's total row).
#pragma once

#include "EstimateFilesFixture.h"

#include "attachments/LineAttachments.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "startup/GeneralUtilities.h"
#include "startup/MinuteFieldDictionary.h"

#include <QFile>

namespace nomenclaturetest {

class NomenclatureFixture : public mainwindowtest::EstimateFilesTest {
protected:
    static constexpr int DescriptionField = 2;
    static constexpr int QuantityField = 4;
    static constexpr int PriceField = 5;
    static constexpr int DiscountField = 8;
    static constexpr int SupplyField = 10;
    static constexpr int ReferenceField = 19;
    static constexpr int SourceField = 24;

    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        startup::BuildMinuteFieldTable();
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        shell::SetDesktopOpener({});
        EstimateFilesTest::TearDown();
    }

    int Col(int field) const { return w->Minute.Map.GetTheColFromField(field); }
    QString Letters(int field) const { return startup::ColumnNumberToLetters(Col(field)); }
    sheet::Sheet& Sheet() const { return w->Workbooks[2]->sheet(1); }

    // Field `name` of minute line (key, line).
    QVariant Line(const QString& key, int line, const char* name) const
    {
        dao::Recordset r = w->WPRObject.OpenRecordset(
            QStringLiteral("SELECT [%1] FROM Minute WHERE TaskIndex = ? AND LineNumber = ?").arg(QLatin1String(name)),
            {key, line}, dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }

    // The sample opened in view M, then shown as view N grouped by article: row 1 the article's
    // title, rows 2 and 3 the lines of two tasks (hidden), row 4 the article total.
    void OpenGroupedArticle()
    {
        w = &OpenWindowIn(Archive(), "M");
        dao::Recordset first = w->WPRObject.OpenRecordset(
            "SELECT DISTINCT TaskIndex FROM Minute WHERE LineNumber = 1 ORDER BY TaskIndex", {}, dao::dbOpenSnapshot);
        keys << first(0).Value().toString();
        first.MoveNext();
        keys << first(0).Value().toString();
        first.Close();
        for (int i = 0; i < 2; ++i)
            w->WPRObject.Execute("UPDATE Minute SET Description = 'Câble', Reference = 'ref-1', PricePerUnit = 2, "
                                 "PriceOff = 10, LocalDouble = 0, CoeffOnPrice = 1, Quantity = ?, "
                                 "DatabaseSource = '09 - Tarif [0612].TRB', UserDefinedField = 'SCH01' "
                                 "WHERE TaskIndex = ? AND LineNumber = 1",
                                 {i == 0 ? 10 : 5, keys[i]});
        w->TheWhereAmIString = "N";
        w->Options.NomRowMode = false;
        w->Options.NomGroupTheRows = 1;
        sheet::Sheet& s = Sheet();
        s.clear(sheet::Range::rows(1, std::max(1, s.lastRow())));
        s.modifyFormat(sheet::Range::wholeSheet(), [](sheet::CellFormat& format) { format.locked = false; });
        s.setRowHidden(1, std::max(1, s.lastRow()), false);
        s.setText(1, Col(DescriptionField), "CÂBLE");
        const double quantities[] = {20, 15}; // the lines' quantities through their tasks
        for (int i = 0; i < 2; ++i) {
            const int row = 2 + i;
            s.setText(row, 2, keys[i]);
            s.setNumber(row, 3, 1);
            s.setText(row, Col(DescriptionField), "Câble");
            s.setText(row, Col(ReferenceField), "ref-1");
            s.setText(row, Col(SourceField), "09 - Tarif [0612].TRB");
            s.setNumber(row, Col(QuantityField), quantities[i]);
            s.setNumber(row, Col(PriceField), 2);
            s.setNumber(row, Col(DiscountField), 10);
            s.setNumber(row, Col(SupplyField), quantities[i] * 2 * 0.9);
            s.setRowHidden(row, row, true);
        }
        for (int col = 4; col <= s.lastCol(); ++col)
            s.setFormula(4, col, startup::ColumnNumberToLetters(col) + "3");
        for (const int field : {QuantityField, SupplyField})
            s.setFormula(4, Col(field), "SUM(" + Letters(field) + "2:" + Letters(field) + "3)");
        s.setActiveCell(4, Col(PriceField));
        w->NeedToSave = false;
    }

    dao::Recordset LineRecord(const QString& key) const
    {
        dao::Recordset lines = w->WPRObject.OpenRecordset("Minute", dao::dbOpenTable);
        lines.setIndex("IndexOnTaskAndLine");
        lines.Seek("=", {key, 1});
        EXPECT_FALSE(lines.NoMatch());
        return lines;
    }
    // Stores a file holding `bytes` under the name `name` in line 1 of task `key`.
    void Attach(const QString& key, const QString& name, const QByteArray& bytes)
    {
        const QString path = testsupport::Home() + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        dao::Recordset lines = LineRecord(key);
        lines.Edit();
        EXPECT_EQ(attachments::StoreLineAttachment(lines("DataTextString"), lines("FreeField"), path, false), "");
        lines.Update();
    }
    // The file of kind `file` line 1 of task `key` holds; empty when none.
    QByteArray Attached(const QString& key, attachments::AttachedFile file) const
    {
        const QString target = testsupport::Home() + "attached.out";
        QFile::remove(target);
        dao::Recordset lines = LineRecord(key);
        QByteArray memo;
        EXPECT_EQ(database::ReadFieldBytes(lines("DataTextString"), memo), "");
        const QString flags = lines("FreeField").Value().toString().leftJustified(10);
        if (!attachments::ExtractLineAttachment(memo, flags, file, target))
            return {};
        QFile read(target);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }

    estimatewindow::Poste* w = nullptr;
    QStringList keys;
};

} // namespace nomenclaturetest
