// The tables of minute lines under the task headings: the rows the option
// letters give, where each table goes and what a refresh replaces.
#include "RecordingDocument.h"
#include "WordTestWindow.h"

#include "exchange/word/MinuteLineTables.h"
#include "exchange/word/TaskBookmarks.h"
#include "exchange/word/WordDocumentDialogs.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <gtest/gtest.h>

namespace {

using word::MinuteLine;

const QByteArray Attached(120, 'a');

MinuteLine Line(const QVariant& description, const QVariant& quantity = {}, const QString& freeField = "",
                const QByteArray& attachment = {})
{
    return {description, QVariant(), quantity, freeField, attachment, QVariant(), QVariant()};
}

// Each row as its description, "[doc]" for a merged row holding a document, "[row]" for an
// attachment row that cannot hold one.
QStringList Shown(const std::vector<word::TableRow>& rows)
{
    QStringList texts;
    for (const word::TableRow& row : rows)
        texts.push_back(row.merged ? (row.insertFile.isEmpty() ? "[failed]" : "[doc]") : row.cells[0].text);
    return texts;
}

TEST(MinuteLineRows, ByTheOptionLetters)
{
    const MinuteLine cable = Line("Cable", 2.5);
    const MinuteLine grouped = Line("Sheath", 1, "  G       ");
    const MinuteLine workbookOnly = Line("Sheet", 1, "        X ");
    const MinuteLine empty = Line(QVariant());
    const MinuteLine zero = Line(QVariant(), 0);
    const MinuteLine document = Line("Scheme", 1, "", Attached);
    const MinuteLine kept = Line("Kept", 1, "   T      ", Attached);
    struct Case {
        QString letters;
        std::vector<MinuteLine> lines;
        QStringList rows;
    };
    const Case cases[] = {
        // Trailing empty lines give no rows; one between filled lines does.
        {"TD", {cable, empty, grouped, empty, empty}, {"Cable", "", "Sheath"}},
        {"TG", {cable, empty, grouped, empty, empty}, {"Cable", ""}},
        {"TD", {cable, workbookOnly}, {"Cable"}},
        {"TD", {empty, empty}, {}},
        // A zero quantity is a filled line with an empty quantity cell.
        {"TD", {zero}, {""}},
        // X alone: the attachment rows only; one that cannot hold the document stays a plain row.
        {"TX", {cable, document, kept}, {"[doc]", ""}},
        {"TDX", {cable, document}, {"Cable", "Scheme", "[doc]"}},
        {"TGX", {Line("Grouped", 1, "  G       ", Attached)}, {}},
    };
    const auto extract = [](const MinuteLine&, QString&) { return QString("scheme.docx"); };
    for (const Case& c : cases) {
        const std::vector<word::TableRow> rows = word::MinuteLineRows(c.lines, c.letters, {}, extract);
        EXPECT_EQ(Shown(rows), c.rows) << c.letters.toStdString();
    }
    const std::vector<word::TableRow> rows =
        word::MinuteLineRows({cable, zero, Line("Bold", 1, "    XX    ")}, "TD", {}, extract);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells[2].text, startup::FormatShownNumber(2.5, QString()));
    EXPECT_EQ(rows[1].cells[2].text, "");
    EXPECT_TRUE(rows[2].cells[0].italic && rows[2].cells[0].bold && !rows[2].cells[0].underline);
    // An attachment that cannot be written out says so in the row.
    const std::vector<word::TableRow> failed =
        word::MinuteLineRows({document}, "TX", {}, [](const MinuteLine&, QString&) { return QString(); });
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(failed[0].merged && failed[0].cells[0].red && failed[0].cells[0].bold);
    EXPECT_EQ(failed[0].cells[0].text, startup::Text(3453));
}

// Each row's cells joined by "|".
QStringList Cells(const std::vector<word::TableRow>& rows)
{
    QStringList texts;
    for (const word::TableRow& row : rows) {
        QStringList cells;
        for (const word::TableCell& cell : row.cells)
            cells.push_back(cell.text);
        texts.push_back(cells.join('|'));
    }
    return texts;
}

TEST(MinuteLineRows, WithPricesTheLinesShowTheirSellingPricesAndTheTaskItsTotal)
{
    startup::G().DecimalSeparator = ",";
    MinuteLine cable = Line("Cable", 12);
    cable.unitPrice = 1.254;
    cable.total = 15.048;
    const MinuteLine note = Line("Note");
    const word::TaskTotal task{"u", 8, 15.05, 120.4};
    const auto extract = [](const MinuteLine&, QString&) { return QString("scheme.docx"); };
    const auto quantity = [](double value) { return startup::FormatShownNumber(value, QString()); };
    using startup::Text;
    const QStringList priced = {Text(653) + "|" + Text(522) + "|" + Text(748) + "|" + Text(8636) + "|" + Text(8637),
                                "Cable||" + quantity(12) + "|1,25|15,05", "Note||||",
                                Text(8637) + "|u|" + quantity(8) + "|15,05|120,40"};
    EXPECT_EQ(Cells(word::MinuteLineRows({cable, note}, "TDPS", {}, extract, task)), priced);
    EXPECT_EQ(Cells(word::MinuteLineRows({cable, note}, "TGPS", {}, extract, task)), priced);
    // Without P, or without a list of lines to price, no price and no total.
    EXPECT_EQ(Cells(word::MinuteLineRows({cable, note}, "TDS", {}, extract, task)),
              QStringList({"Cable||" + quantity(12) + "||", "Note||||"}));
    EXPECT_EQ(Shown(word::MinuteLineRows({Line("Scheme", 1, "", Attached)}, "TPX", {}, extract, task)),
              QStringList({"[doc]"}));
    // A task whose lines give no row gets no table, priced or not.
    EXPECT_TRUE(word::MinuteLineRows({Line(QVariant())}, "TDP", {}, extract, task).empty());
}

TEST(MinuteLineTables, GoUnderTheirHeadingsAndARefreshReplacesThem)
{
    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble());
    wordtest::WordTestWindow w({{"0100000000000000", "A"}, {"0101000000000000", "B"}, {"0200000000000000", "C"}});
    w.state.TheParmsStringWord = "TDS";
    const QString keys[] = {"0100000000000000", "0101000000000000", "0200000000000000"};
    for (const QString& key : keys) {
        word::SetTaskWordBookmark(w, key, "T" + key.left(2) + key.mid(2, 2));
        w.AddLine(key, 0, "");
    }
    w.AddLine(keys[0], 1, "A1", "u", 1.0);
    w.AddLine(keys[0], 2, QVariant());
    w.AddLine(keys[1], 1, "B1");
    w.AddLine(keys[1], 3, "after a gap");
    w.AddLine("0300000000000000", 1, "no header line");
    w.AddLine(keys[2], 1, "C1");
    wordtest::RecordingDocument document;
    document.WriteHeadings({{"T0100", "A", 1}, {"T0101", "B", 2}, {"T0200", "C", 1}}, false);
    word::ShowPaging paging;

    ASSERT_TRUE(word::WriteMinuteLineTables(w, document, false, 0, paging));
    EXPECT_EQ(document.TableUnder("T0100"), QStringList({"A1"}));
    EXPECT_EQ(document.TableUnder("T0101"), QStringList({"B1"}));
    EXPECT_EQ(document.TableUnder("T0200"), QStringList({"C1"}));

    // A refresh of the open task alone replaces its table and leaves the others.
    for (const QString& key : {keys[1], keys[2]})
        w.database.Execute("UPDATE Minute SET Description = ? WHERE TaskIndex = ? AND LineNumber = 1",
                           {key == keys[1] ? "B1 changed" : "C1 changed", key});
    ASSERT_TRUE(word::WriteMinuteLineTables(w, document, true, 5, paging));
    EXPECT_EQ(document.TableUnder("T0101"), QStringList({"B1 changed"}));
    EXPECT_EQ(document.TableUnder("T0200"), QStringList({"C1"}));
    EXPECT_EQ(document.blocks.size(), 6u);

    // A stop asked before the first task writes nothing.
    startup::G().DialogReply = "CANCEL";
    EXPECT_FALSE(word::WriteMinuteLineTables(w, document, false, 0, paging));
    EXPECT_EQ(document.TableUnder("T0200"), QStringList({"C1"}));
    EXPECT_EQ(startup::G().DialogReply, "");
}

} // namespace
