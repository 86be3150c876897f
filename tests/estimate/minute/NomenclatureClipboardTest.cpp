#include "estimate/minute/NomenclatureClipboard.h"

#include "TestSupport.h"
#include "estimate/minute/Globals.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using startup::Text;

constexpr int NomSupplyKindField = 7, NomDescriptionField = 2, NomQuantityField = 4;
constexpr int NomSupplyKindCol = 5, NomDescriptionCol = 6, NomQuantityCol = 7;
const QString NomLineKey = QStringLiteral("0102010000000000");

// A nomenclature laid out on a fixture sheet: rows 2 to 6 each show one minute line
// (task key in column 2, line number in column 3), row 7 a total without a line.
class NomenclatureClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        minute::ResetGlobals();
        for (int row = 2; row <= 7; ++row) {
            if (row < 7) {
                sheet.setText(row, 2, NomLineKey);
                sheet.setNumber(row, 3, row - 1);
            }
            sheet.setText(row, NomDescriptionCol, QStringLiteral("Câble %1").arg(row));
        }
        sheet.modifyFormat(sheet::Range{1, 1, 7, 10}, [](sheet::CellFormat& f) { f.locked = false; });
        sheet.setRowCount(100);
    }
    void select(const sheet::Range& range) { sheet.setSelection(range); }
    void paste(const QString& copied)
    {
        minute::G().NomenclatureCellClipboard = copied;
        minute::PasteInNOM(context);
    }

    sheet::Workbook book;
    sheet::Sheet& sheet = book.sheet(1);
    QStringList edits;                    // what the edit handlers were handed
    std::map<int, QString> writtenLines;  // line number -> text written into its field
    std::vector<int> bufferedRows;
    minute::NomenclatureClipboardContext context{
        sheet,
        0,
        0,
        false,
        sheet::AutoColor,
        [](int col) {
            return col == NomSupplyKindCol ? NomSupplyKindField
                   : col == NomDescriptionCol ? NomDescriptionField
                   : col == NomQuantityCol    ? NomQuantityField
                                           : 0;
        },
        [this](QString& text, int&) { edits << QStringLiteral("start ") + text; },
        [this](QString& text, int&) { edits << QStringLiteral("end ") + text; },
        [this](const QString& key, int line, int field, const QString& text) {
            EXPECT_EQ(key, NomLineKey);
            EXPECT_EQ(field, NomDescriptionField);
            writtenLines[line] = text;
            return true;
        },
        [this](int row) { bufferedRows.push_back(row); }};
};

// A copied supply kind hands its code to the edit handlers, whichever way the codes are shown.
TEST_F(NomenclatureClipboard, ACopiedCodeTextPastesItsCodeIntoOneCell)
{
    select(sheet::Range::cell(3, NomSupplyKindCol));
    paste(QStringLiteral("12 - Fournitures électriques"));
    context.nameFirst = true;
    paste(QStringLiteral("Fournitures électriques [12]"));
    EXPECT_EQ(edits, QStringList({"start 12", "end 12", "start 12", "end 12"}));
    EXPECT_EQ(minute::G().NomenclatureCellClipboard, QStringLiteral("Fournitures électriques [12]"));
    EXPECT_TRUE(writtenLines.empty());
}

// Down a description column every row with a minute line is written, and every open cell
// shows the text; locked and computed cells are skipped, and the hidden row above the first
// selected one is part of its block.
TEST_F(NomenclatureClipboard, ATextPastedDownAColumnWritesEachRowsMinuteLine)
{
    sheet.modifyFormat(sheet::Range::cell(4, NomDescriptionCol), [](sheet::CellFormat& f) { f.locked = true; });
    sheet.modifyFormat(sheet::Range::cell(5, NomDescriptionCol), [](sheet::CellFormat& f) { f.font.color = 0xFF; });
    sheet.setRowHidden(2, 2, true);
    select(sheet::Range{3, NomDescriptionCol, 7, NomDescriptionCol});
    paste(QStringLiteral("Câble U1000 R2V"));

    EXPECT_EQ(writtenLines, (std::map<int, QString>{{1, "Câble U1000 R2V"}, {2, "Câble U1000 R2V"},
                                                     {5, "Câble U1000 R2V"}}));
    for (const auto& [row, shown] : std::map<int, QString>{{2, "Câble U1000 R2V"}, {3, "Câble U1000 R2V"},
                                                             {4, "Câble 4"}, {5, "Câble 5"}, {7, "Câble U1000 R2V"}})
        EXPECT_EQ(sheet.text(row, NomDescriptionCol), shown) << row;
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_EQ(sheet.selection().areas.front(), (sheet::Range{2, NomDescriptionCol, 7, NomDescriptionCol}));
}

// The refusals: grouped rows, several columns, a column of codes or numbers over several rows,
// more than 1001 rows; nothing is written.
TEST_F(NomenclatureClipboard, APasteTheNomenclatureCannotTakeIsRefused)
{
    struct Case {
        sheet::Range selection;
        qint16 grouping;
        int message; // 0: a beep alone
    };
    const Case cases[] = {
        {sheet::Range::cell(3, NomDescriptionCol), 2, 7653},
        {sheet::Range{3, NomDescriptionCol, 4, NomQuantityCol}, 0, 7651},
        {sheet::Range{3, NomSupplyKindCol, 4, NomSupplyKindCol}, 0, 7652},
        {sheet::Range{3, NomQuantityCol, 4, NomQuantityCol}, 0, 7652},
        {sheet::Range::cell(3, 8), 0, 0},
        {sheet::Range{2, NomDescriptionCol, 1003, NomDescriptionCol}, 0, 0},
    };
    sheet.setRowCount(2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const int beeps = testsupport::Ui().beeps();
        context.groupTheRows = c.grouping;
        if (c.message != 0)
            testsupport::Ui().expectBox(Text(c.message));
        select(c.selection);
        paste(QStringLiteral("12 - Fournitures"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    }
    EXPECT_TRUE(writtenLines.empty());
    EXPECT_TRUE(edits.isEmpty());
    EXPECT_EQ(sheet.text(3, NomDescriptionCol), QStringLiteral("Câble 3"));
}

// Copy: one cell keeps its text, a whole row its minute line (a beep without one), any
// other selection is told.
TEST_F(NomenclatureClipboard, CopyKeepsACellOrAWholeRowsLine)
{
    select(sheet::Range::cell(3, NomDescriptionCol));
    minute::CopyInNomenclature(context);
    EXPECT_EQ(minute::G().NomenclatureCellClipboard, QStringLiteral("Câble 3"));

    select(sheet::Range::rows(4, 4));
    minute::CopyInNomenclature(context);
    const int beeps = testsupport::Ui().beeps();
    select(sheet::Range::rows(7, 7));
    minute::CopyInNomenclature(context);
    EXPECT_EQ(bufferedRows, std::vector<int>{4});
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);

    select(sheet::Range{3, 5, 4, 6});
    testsupport::Ui().expectBox(Text(7230));
    minute::CopyInNomenclature(context);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(minute::G().NomenclatureCellClipboard, QStringLiteral("Câble 3"));
}

} // namespace
