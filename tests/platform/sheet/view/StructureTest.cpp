#include "../SheetTestSupport.h"

#include "platform/sheet/view/Clipboard.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

using namespace sheet;

namespace {

// Sheet1: A1..A5 = 1..5; B1 = SUM(A1:A5); C1 = A3*2; D1 = $A$4; Sheet2!A1 = Sheet1!A4;
// name Second = Sheet1!$A$2; row 4 is 500 twips high.
class StructureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int r = 1; r <= 5; ++r)
            s().setNumber(r, 1, r);
        s().setFormula(1, 2, QStringLiteral("SUM(A1:A5)"));
        s().setFormula(1, 3, QStringLiteral("A3*2"));
        s().setFormula(1, 4, QStringLiteral("$A$4"));
        s().setRowHeight(4, 4, 500);
        wb.insertSheet(2).setFormula(1, 1, QStringLiteral("Sheet1!A4"));
        wb.defineName(QStringLiteral("Second"), QStringLiteral("Sheet1!$A$2"));
    }
    Sheet& s() { return wb.sheet(1); }
    Workbook wb;
};

TEST_F(StructureTest, InsertedRowsMoveCellsAndReferences)
{
    s().insertRows(3, 2);
    EXPECT_EQ(s().formula(1, 2), QStringLiteral("SUM(A1:A7)"));
    EXPECT_EQ(s().formula(1, 3), QStringLiteral("A5*2"));
    EXPECT_EQ(s().formula(1, 4), QStringLiteral("$A$6"));
    EXPECT_EQ(wb.sheet(2).formula(1, 1), QStringLiteral("Sheet1!A6"));
    EXPECT_EQ(wb.nameDefinition(QStringLiteral("Second")), QStringLiteral("Sheet1!$A$2"));
    EXPECT_TRUE(SameValue(s().value(5, 1), N(3)));
    EXPECT_TRUE(s().value(3, 1).isEmpty());
    EXPECT_TRUE(SameValue(s().value(1, 2), N(15)));
    EXPECT_TRUE(SameValue(s().value(1, 3), N(6)));
    EXPECT_EQ(s().rowHeight(6), 500);
    EXPECT_EQ(s().rowHeight(4), s().defaultRowHeight());
    // the new rows are inside the sum: a value there counts
    s().setNumber(3, 1, 100);
    EXPECT_TRUE(SameValue(s().value(1, 2), N(115)));
}

TEST_F(StructureTest, DeletedRowsGiveRefErrors)
{
    s().deleteRows(2, 2); // rows 2 and 3 go
    EXPECT_EQ(s().formula(1, 2), QStringLiteral("SUM(A1:A3)"));
    EXPECT_EQ(s().formula(1, 3), QStringLiteral("#REF!*2"));
    EXPECT_TRUE(SameValue(s().value(1, 3), E(CellError::Ref)));
    EXPECT_EQ(s().formula(1, 4), QStringLiteral("$A$2"));
    EXPECT_EQ(wb.nameDefinition(QStringLiteral("Second")), QStringLiteral("#REF!"));
    EXPECT_TRUE(SameValue(s().value(1, 2), N(1 + 4 + 5)));
    EXPECT_TRUE(SameValue(wb.sheet(2).value(1, 1), N(4)));
    EXPECT_EQ(s().rowHeight(2), 500);
}

// Formulas whose references change are rewritten even when their own cells go
// with the deleted rows or cells (their texts were once written after the cells
// were freed).
TEST_F(StructureTest, DeletedFormulasWhoseReferencesMoveAreDroppedCleanly)
{
    for (int r = 6; r <= 8; ++r)
        s().setFormula(r, 2, QStringLiteral("A9+A%1").arg(r));
    s().setNumber(9, 1, 10);
    s().setFormula(10, 2, QStringLiteral("A9*2"));
    s().deleteRows(6, 3);
    EXPECT_EQ(s().formula(7, 2), QStringLiteral("A6*2"));
    EXPECT_TRUE(SameValue(s().value(7, 2), N(20)));
    EXPECT_FALSE(s().hasFormula(6, 2));
    s().setFormula(6, 3, QStringLiteral("A6+1"));
    s().deleteCells({6, 3, 6, 3}, Shift::Columns);
    EXPECT_FALSE(s().hasFormula(6, 3));
    EXPECT_TRUE(SameValue(s().value(7, 2), N(20)));
}

// A column of like formulas (relative, absolute, on their own row) and a sum growing and
// shrinking with it keep every value through row edits that move them onto rows their
// like formulas held before, calculated at once or on demand.
TEST(StructureEditsTest, CopiedFormulasKeepTheirValuesThroughRowEdits)
{
    struct RowEdit {
        bool insert;
        int row, count;
    };
    const RowEdit edits[] = {{true, 10, 3}, {false, 20, 2}, {true, 1, 1}, {false, 1, 2}, {true, 5, 1}};
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        Workbook book;
        Sheet& s = book.sheet(1);
        book.setAutoRecalc(automatic);
        std::vector<int> first; // the row each row's cells were written on (0: an inserted row)
        for (int r = 1; r <= 40; ++r) {
            s.setNumber(r, 6, r);
            s.setFormula(r, 7, QStringLiteral("F%1*2+$F$30").arg(r));
            s.setFormula(r, 8, QStringLiteral("ROW()*10+F%1").arg(r));
            first.push_back(r);
        }
        s.setFormula(41, 7, QStringLiteral("SUM(G1:G40)"));
        first.push_back(41);
        for (const RowEdit& e : edits) {
            SCOPED_TRACE(testing::Message() << (e.insert ? "insert " : "delete ") << e.row << " " << e.count);
            if (e.insert) {
                s.insertRows(e.row, e.count);
                first.insert(first.begin() + (e.row - 1), size_t(e.count), 0);
            } else {
                s.deleteRows(e.row, e.count);
                first.erase(first.begin() + (e.row - 1), first.begin() + (e.row - 1 + e.count));
            }
            book.recalc();
            double sum = 0;
            for (int r = 1; r <= int(first.size()); ++r) {
                const int was = first[size_t(r - 1)];
                if (was == 0 || was == 41)
                    continue;
                SCOPED_TRACE(testing::Message() << "row " << r);
                EXPECT_TRUE(SameValue(s.value(r, 7), N(2 * was + 30)));
                EXPECT_TRUE(SameValue(s.value(r, 8), N(10 * r + was)));
                sum += 2 * was + 30;
            }
            const int sumRow = int(std::find(first.begin(), first.end(), 41) - first.begin()) + 1;
            EXPECT_TRUE(SameValue(s.value(sumRow, 7), N(sum)));
        }
    }
}

// Row and column settings move with their lines, in order: those of deleted lines go, and so
// do those pushed past the sheet's last line (an insert at the last line keeps the one before).
TEST(StructureEditsTest, LineSettingsFollowTheirLines)
{
    struct LineEdit {
        bool insert;
        int pos, count; // pos 0: the sheet's last line
    };
    const LineEdit edits[] = {{true, 0, 3},  {true, 3, 2},  {false, 2, 3}, {true, 1, 1},
                              {false, 7, 4}, {false, 1, 1}, {true, 9, 1}};
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "rows" : "columns");
        const int limit = rows ? MaxRows : MaxCols;
        Workbook book;
        Sheet& s = book.sheet(1);
        std::map<int, int> model; // line: its size
        for (const int line : {1, 2, 3, 4, 6, 9, 10, 11, 40, limit - 1, limit}) {
            const int size = 300 + 10 * line % 997;
            rows ? s.setRowHeight(line, line, size) : s.setColWidth(line, line, size);
            model[line] = size;
        }
        const auto sizes = [&] {
            std::map<int, int> out;
            for (const auto& [line, info] : rows ? s.rowInfos() : s.colInfos())
                out[line] = info.size;
            return out;
        };
        ASSERT_EQ(sizes(), model);
        for (LineEdit e : edits) {
            e.pos = e.pos > 0 ? e.pos : limit;
            SCOPED_TRACE(testing::Message() << (e.insert ? "insert " : "delete ") << e.pos << " " << e.count);
            if (rows)
                e.insert ? s.insertRows(e.pos, e.count) : s.deleteRows(e.pos, e.count);
            else
                e.insert ? s.insertCols(e.pos, e.count) : s.deleteCols(e.pos, e.count);
            std::map<int, int> next;
            for (const auto& [line, size] : model) {
                const int to = line < e.pos ? line : e.insert ? line + e.count : line - e.count;
                if (line < e.pos || (e.insert ? to <= limit : line >= e.pos + e.count))
                    next[to] = size;
            }
            model = std::move(next);
            EXPECT_EQ(sizes(), model);
        }
    }
}

// A formula moved by an edit with every cell it reads alike keeps its text as written until
// read: each text reads as the rewrite of each edit in turn gives it, references kept as
// written (case, absolute parts) where they did not move, and so it is saved.
// `read` made what `book` saved to a file.
void ReadBack(Workbook& book, Workbook& read)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.vts"));
    book.write(path);
    read.read(path);
}

TEST(StructureEditsTest, FormulaTextsReadAsEachEditRewritesThem)
{
    struct Case {
        const char* written;     // in E10
        const char* afterRows;   // rows 3-4 inserted: E12
        const char* afterCol;    // then a column inserted before A: F12
        const char* afterDelete; // then row 1 deleted: F11
    };
    const Case cases[] = {
        {"A10*B10", "A12*B12", "B12*C12", "B11*C11"},
        {"sum(a10:b10)", "sum(A12:B12)", "sum(B12:C12)", "sum(B11:C11)"},
        {"a10+$b$1", "A12+$b$1", "B12+$C$1", "B11+#REF!"},
        {"SUM(A$2:A10)", "SUM(A$2:A12)", "SUM(B$2:B12)", "SUM(B$1:B11)"},
        {"Sheet2!A10+A10", "Sheet2!A10+A12", "Sheet2!A10+B12", "Sheet2!A10+B11"},
        {"SUM(A10:A5)", "SUM(A7:A12)", "SUM(B7:B12)", "SUM(B6:B11)"},
        {"SUM(A:A)-A10", "SUM(A:A)-A12", "SUM(B:B)-B12", "SUM(B:B)-B11"},
        {"$A$10", "$A$12", "$B$12", "$B$11"},
        {"\"A10\"&A10", "\"A10\"&A12", "\"A10\"&B12", "\"A10\"&B11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Workbook book;
        book.insertSheet(2);
        Sheet& s = book.sheet(1);
        s.setNumber(10, 1, 4);
        s.setNumber(10, 2, 5);
        s.setFormula(10, 5, QString::fromUtf8(c.written));
        s.insertRows(3, 2);
        EXPECT_EQ(s.formula(12, 5), QString::fromUtf8(c.afterRows));
        s.insertCols(1, 1);
        EXPECT_EQ(s.formula(12, 6), QString::fromUtf8(c.afterCol));
        s.deleteRows(1, 1);
        EXPECT_EQ(s.formula(11, 6), QString::fromUtf8(c.afterDelete));
        Workbook read;
        ReadBack(book, read);
        EXPECT_EQ(read.sheet(1).formula(11, 6), QString::fromUtf8(c.afterDelete));
        EXPECT_TRUE(SameValue(read.sheet(1).value(11, 6), s.value(11, 6)));
    }
}

// Formulas of another sheet read the edited sheet's rows as each edit moves them: shown, saved,
// copied one row down and calculated as a copy compiled from their texts, after two edits that
// move some of them by as much again.
TEST(StructureEditsTest, OtherSheetTextsFollowRowEditsOfTheSheetTheyRead)
{
    struct Case {
        const char* written;     // in Other!C5
        const char* afterInsert; // Data rows 3-4 inserted
        const char* afterDelete; // then Data row 1 deleted
        const char* copied;      // then copied to C6
    };
    const Case cases[] = {
        {"Data!A10", "Data!A12", "Data!A11", "Data!A12"},
        {"SUM(Data!A10:B12)", "SUM(Data!A12:B14)", "SUM(Data!A11:B13)", "SUM(Data!A12:B14)"},
        {"Data!A10*A10", "Data!A12*A10", "Data!A11*A10", "Data!A12*A11"},
        {"Data!A10+Data!B20", "Data!A12+Data!B22", "Data!A11+Data!B21", "Data!A12+Data!B22"},
        {"SUM(Data!A2:A10)", "SUM(Data!A2:A12)", "SUM(Data!A1:A11)", "SUM(Data!A2:A12)"},
        {"SUM(Data!A3:A10)", "SUM(Data!A5:A12)", "SUM(Data!A4:A11)", "SUM(Data!A5:A12)"},
        {"SUM(Data!A10:A5)", "SUM(Data!A7:A12)", "SUM(Data!A6:A11)", "SUM(Data!A7:A12)"},
        {"Data!$A$10+Data!A$10", "Data!$A$12+Data!A$12", "Data!$A$11+Data!A$11", "Data!$A$11+Data!A$11"},
        {"SUM(Data!A$9:A10)", "SUM(Data!A$11:A12)", "SUM(Data!A$10:A11)", "SUM(Data!A$10:A12)"},
        {"Data!A1+1", "Data!A1+1", "#REF!+1", "#REF!+1"},
        {"Data!A1048574", "Data!A1048576", "Data!A1048575", "Data!A1048576"},
        {"Data!A1048575", "#REF!", "#REF!", "#REF!"},
        {"SUM(Data!A:A)-Data!A10", "SUM(Data!A:A)-Data!A12", "SUM(Data!A:A)-Data!A11", "SUM(Data!A:A)-Data!A12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Workbook book;
        book.renameSheet(1, QStringLiteral("Data"));
        Sheet& other = book.insertSheet(2, QStringLiteral("Other"));
        Sheet& data = book.sheet(1);
        for (int r = 1; r <= 30; ++r) {
            data.setNumber(r, 1, r * 3);
            data.setNumber(r, 2, r * r);
            other.setNumber(r, 1, -r);
        }
        other.setFormula(5, 3, QString::fromUtf8(c.written));
        data.insertRows(3, 2);
        EXPECT_EQ(other.formula(5, 3), QString::fromUtf8(c.afterInsert));
        data.deleteRows(1, 1);
        EXPECT_EQ(other.formula(5, 3), QString::fromUtf8(c.afterDelete));
        Workbook read;
        ReadBack(book, read);
        EXPECT_EQ(read.sheet(2).formula(5, 3), QString::fromUtf8(c.afterDelete));
        PasteRange(other, CopyRange(other, Range::cell(5, 3)), 6, 3);
        EXPECT_EQ(other.formula(6, 3), QString::fromUtf8(c.copied));
        Workbook fresh;
        fresh.copyFrom(book);
        fresh.recalcAll();
        for (const int row : {5, 6})
            EXPECT_TRUE(SameValue(other.value(row, 3), fresh.sheet(2).value(row, 3))) << row;
    }
}

// Row, column and cell edits compile and calculate only what they can change: every value
// after an edit is the one a copy of the workbook, compiled from its texts, calculates, and
// every code reads the cells the copy's does. Formulas of every kind an edit can change
// without changing their cells: growing and shrinking sums, positions (ROW, COLUMN, MATCH over
// a whole column, SUMIF's sum range read past what is written, the range operator, also from a
// name defined by IF), volatile ones, names (one relative to the formula's cell), other sheets
// named with and without quotes both ways, references that move with their formula or stay, or
// some of each, whole rows, whole columns of the other sheet, ranges below the edit moved whole
// (long, very tall and short, read from both sheets) or cut across by it, and what depends on
// them, also when cells they read change after the edit: two of them, then every constant of
// the workbook in turn. Plain references read formulas calculated again.
TEST(StructureEditsTest, EditsGiveTheValuesOfAFullCalculation)
{
    struct Edit {
        const char* what;
        std::function<void(Workbook&)> run;
    };
    const Edit edits[] = {
        {"rows inserted in the sums", [](Workbook& w) { w.sheet(1).insertRows(5, 2); }},
        {"a row deleted", [](Workbook& w) { w.sheet(1).deleteRows(3, 1); }},
        {"a row inserted at the top", [](Workbook& w) { w.sheet(1).insertRows(1, 1); }},
        {"rows deleted in the name's range", [](Workbook& w) { w.sheet(1).deleteRows(8, 3); }},
        {"rows inserted below the cells", [](Workbook& w) { w.sheet(1).insertRows(30, 2); }},
        {"a column inserted in the sum range", [](Workbook& w) { w.sheet(1).insertCols(2, 1); }},
        {"a column inserted first", [](Workbook& w) { w.sheet(1).insertCols(1, 1); }},
        {"a column deleted", [](Workbook& w) { w.sheet(1).deleteCols(3, 1); }},
        {"cells of one column pushed down", [](Workbook& w) { w.sheet(1).insertCells({14, 3, 15, 3}, Shift::Rows); }},
        {"cells of one column pulled up", [](Workbook& w) { w.sheet(1).deleteCells({12, 2, 12, 2}, Shift::Rows); }},
        {"cells of one row pushed right", [](Workbook& w) { w.sheet(1).insertCells({6, 1, 6, 1}, Shift::Columns); }},
        {"a row inserted on the other sheet", [](Workbook& w) { w.sheet(2).insertRows(1, 1); }},
        {"rows read from the first sheet deleted", [](Workbook& w) { w.sheet(2).deleteRows(8, 2); }},
        {"rows inserted above the lower ranges", [](Workbook& w) { w.sheet(1).insertRows(22, 3); }},
        {"rows deleted across the lower ranges", [](Workbook& w) { w.sheet(1).deleteRows(31, 2); }},
        {"cells of two columns pushed down over them",
         [](Workbook& w) {
             w.sheet(1).insertCells({23, 13, 24, 14}, Shift::Rows);
         }},
        {"a cell pulled up inside them",
         [](Workbook& w) {
             w.sheet(1).deleteCells({33, 14, 33, 14}, Shift::Rows);
         }},
        {"cells of their rows pushed right",
         [](Workbook& w) {
             w.sheet(1).insertCells({20, 1, 70, 2}, Shift::Columns);
         }},
    };
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        Workbook w;
        Sheet& data = w.sheet(1);
        w.renameSheet(1, QStringLiteral("Data"));
        Sheet& other = w.insertSheet(2, QStringLiteral("O'Neil"));
        w.setAutoRecalc(automatic);
        for (int r = 1; r <= 20; ++r) {
            data.setNumber(r, 1, r * 3);
            data.setNumber(r, 2, r);
            data.setNumber(r, 3, r * r);
        }
        w.defineName(QStringLiteral("Band"), QStringLiteral("Data!$A$4:$A$9"));
        w.defineName(QStringLiteral("Beside"), QStringLiteral("Data!B1"));
        w.defineName(QStringLiteral("Either"), QStringLiteral("IF(Data!$A$1>0,Data!$C$2,Data!$B$2)"));
        // H1..H16
        const char* formulas[] = {
            "SUM(A3:A12)",     "H1*2",                   "ROW()*100+COLUMN()",   "H3+1",
            "ROW(A15)",        "OFFSET(A1,4,0)",         "INDIRECT(\"A6\")",     "SUM(Band)",
            "MATCH(30,A:A,0)", "SUMIF(A1:A4,\">0\",B8)", "SUM(A2:INDEX(A:A,9))", "COUNT(A:A)",
            "SUM(A14:C16)",    "'O''Neil'!B2*2",         "A17",                  "SUM($A$1:$A$5000)",
        };
        for (int i = 0; i < int(std::size(formulas)); ++i)
            data.setFormula(i + 1, 8, QString::fromUtf8(formulas[i]));
        other.setNumber(2, 2, 7);
        const char* others[] = {"Data!A5*2", "'Data'!A8+Data!H3", "SUM(Data!A1:A20)", "ROW()", "B2+A4", "SUM(Band)"};
        for (int i = 0; i < int(std::size(others)); ++i)
            other.setFormula(i + 1, 1, QString::fromUtf8(others[i]));
        // I..M: columns reading the other sheet, which reads them back
        for (int r = 1; r <= 20; ++r) {
            data.setFormula(r, 9, QStringLiteral("'O''Neil'!C%1*2").arg(r));
            data.setFormula(r, 10, QStringLiteral("I%1+$I$1+'O''Neil'!$C$3").arg(r));
            data.setFormula(r, 12, QStringLiteral("Beside+'O''Neil'!C%1").arg(r));
            data.setNumber(r, 13, r * 11);
            other.setNumber(r, 3, r * 7);
            other.setFormula(r, 4, QStringLiteral("Data!I%1+1").arg(r));
        }
        data.setFormula(5, 11, QStringLiteral("A2+A25"));
        data.setFormula(6, 11, QStringLiteral("SUM(2:3)"));
        data.setFormula(7, 11, QStringLiteral("SUM(C3:INDEX(B:B,13))"));
        data.setFormula(8, 11, QStringLiteral("SUMIF(A1:A4,\">0\",Either)"));
        data.setFormula(9, 11, QStringLiteral("SUM(Either:C6)"));
        // below the first edits: ranges moved whole, long and short, read from both sheets
        for (int r = 28; r <= 60; ++r)
            data.setNumber(r, 14, r * 5);
        data.setFormula(17, 8, QStringLiteral("SUM(N28:N60)"));
        data.setFormula(18, 8, QStringLiteral("SUM(N1:N9000)"));
        data.setFormula(19, 8, QStringLiteral("SUM(N34:N36)+N50"));
        data.setFormula(20, 8, QStringLiteral("SUM(M28:N40)"));
        other.setFormula(7, 1, QStringLiteral("SUM(Data!N29:N59)+Data!N45"));
        other.setFormula(1, 5, QStringLiteral("SUM(Data!N1:N9000)-Data!N40"));
        other.setFormula(2, 5, QStringLiteral("SUM(Data!N:N)+SUM(Data!$B$12:$C$13)"));
        // plain references to formulas calculated again, one reading another
        data.setFormula(21, 8, QStringLiteral("H4"));
        other.setFormula(8, 1, QStringLiteral("Data!H3"));
        other.setFormula(9, 1, QStringLiteral("A8"));
        w.recalc();
        struct Formula {
            QString where, text;
            Value value;
            std::vector<std::array<int, 7>> reads; // per reference: sheet (0: its own), corners, flags
        };
        const auto readsOf = [](const FormulaCell& f) {
            std::vector<std::array<int, 7>> out;
            for (const CompiledRef& c : f.code->refs)
                out.push_back({c.sheet ? c.sheet->index() : 0, (c.absFlags & 1) ? c.r1 : f.codeRow + c.r1,
                               (c.absFlags & 2) ? c.c1 : f.codeCol + c.c1, (c.absFlags & 4) ? c.r2 : f.codeRow + c.r2,
                               (c.absFlags & 8) ? c.c2 : f.codeCol + c.c2, c.absFlags, c.bad});
            return out;
        };
        const auto formulasOf = [&](const Workbook& book) {
            std::vector<Formula> out;
            for (int n = 1; n <= book.sheetCount(); ++n) {
                const Sheet& s = book.sheet(n);
                s.visitCells(Range::wholeSheet(), [&](int row, const Cell& cell) {
                    if (cell.formula)
                        out.push_back({s.name() + QLatin1Char('!') + CellName(row, cell.col), s.formula(row, cell.col),
                                       cell.value, readsOf(*cell.formula)});
                });
            }
            return out;
        };
        const auto same = [](const std::vector<Formula>& got, const std::vector<Formula>& expected, bool texts) {
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(expected[i].where.toStdString());
                EXPECT_EQ(got[i].where, expected[i].where);
                if (texts) {
                    EXPECT_EQ(got[i].text, expected[i].text);
                }
                EXPECT_TRUE(SameValue(got[i].value, expected[i].value));
                EXPECT_EQ(got[i].reads, expected[i].reads);
            }
        };
        const auto calculatedCopy = [&] {
            Workbook fresh;
            fresh.copyFrom(w);
            fresh.recalcAll();
            return formulasOf(fresh);
        };
        double bump = 100;
        const auto bumpConstants = [&] {
            for (Sheet* s : {&data, &other}) {
                std::vector<std::pair<int, int>> constants;
                s->visitCells(Range::wholeSheet(), [&](int row, const Cell& cell) {
                    if (!cell.formula)
                        constants.emplace_back(row, cell.col);
                });
                for (const auto& [row, col] : constants)
                    s->setNumber(row, col, ++bump);
            }
            w.recalc();
        };
        for (const Edit& e : edits) {
            SCOPED_TRACE(e.what);
            e.run(w);
            // cells read through moved references, changed after the edit
            other.setNumber(3, 3, ++bump);
            data.setNumber(5, 1, ++bump);
            w.recalc();
            same(formulasOf(w), calculatedCopy(), false);
            // every constant changed: each reaches what reads it
            bumpConstants();
            same(formulasOf(w), calculatedCopy(), false);
        }
        // rows inserted, then deleted: formulas and values as they were
        const std::vector<Formula> before = formulasOf(w);
        data.insertRows(4, 3);
        data.deleteRows(4, 3);
        w.recalc();
        same(formulasOf(w), before, true);
        data.insertCols(2, 2);
        data.deleteCols(2, 2);
        bumpConstants();
        same(formulasOf(w), calculatedCopy(), false);
    }
}

// A sheet whose formulas mostly read another sheet: row edits find its formulas that read the
// sheet itself however they came to (made so, written in bulk, read from a file, copied in),
// and one reading the other sheet only goes with its deleted row. Each change is made in row 5,
// then two rows are inserted at the top and one deleted above it: the formula is in row 6, and
// every value is the one a calculation from the texts gives.
TEST(StructureEditsTest, RowEditsFindFormulasReadingTheirOwnSheetAmongThoseReadingAnother)
{
    struct Case {
        const char* what;
        std::function<void(Workbook&)> change;
        int row;          // of the changed formula after the edits (column A)
        const char* text; // its text then
    };
    const Case cases[] = {
        {"made to read its own sheet", [](Workbook& w) { w.sheet(1).setFormula(5, 1, QStringLiteral("C5*2")); }, 6,
         "C6*2"},
        {"written in a bulk write",
         [](Workbook& w) {
             w.beginBulkWrite();
             w.sheet(1).setFormula(5, 1, QStringLiteral("C5+C4"));
             w.endBulkWrite();
         },
         6, "C6+C5"},
        {"of a workbook read from a file",
         [](Workbook& w) {
             w.sheet(1).setFormula(5, 1, QStringLiteral("SUM(C4:C5)"));
             QTemporaryDir dir;
             const QString path = dir.filePath(QStringLiteral("own.vts"));
             w.write(path);
             w.read(path);
         },
         6, "SUM(C5:C6)"},
        {"of a copied workbook",
         [](Workbook& w) {
             Workbook source;
             source.copyFrom(w);
             source.sheet(1).setFormula(5, 1, QStringLiteral("ROW()+C5"));
             w.copyFrom(source);
         },
         6, "ROW()+C6"},
        {"made to read the other sheet", [](Workbook& w) { w.sheet(1).setFormula(5, 1, QStringLiteral("Other!B9")); },
         6, "Other!B9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook w;
        w.renameSheet(1, QStringLiteral("Data"));
        Sheet& other = w.insertSheet(2, QStringLiteral("Other"));
        for (int r = 1; r <= 12; ++r) {
            other.setNumber(r, 2, r * 10);
            w.sheet(1).setNumber(r, 3, r * r);
            w.sheet(1).setFormula(r, 1, QStringLiteral("Other!B%1+1").arg(r));
        }
        other.setFormula(1, 4, QStringLiteral("Data!A5+Data!C5"));
        c.change(w);
        Sheet& data = w.sheet(1);
        data.insertRows(1, 2);
        data.deleteRows(4, 1);
        EXPECT_EQ(data.formula(c.row, 1), QString::fromUtf8(c.text));
        EXPECT_EQ(w.sheet(2).formula(1, 4), QStringLiteral("Data!A6+Data!C6"));
        data.setNumber(c.row, 3, 1000); // what reads its row changes
        other.setNumber(2, 2, 5);       // the formula of the deleted row read it
        other.setNumber(9, 2, 7);       // and that of row 10, moved with its row, reads it
        Workbook fresh;
        fresh.copyFrom(w);
        fresh.recalcAll();
        for (int n = 1; n <= 2; ++n)
            w.sheet(n).visitCells(Range::wholeSheet(), [&](int row, const Cell& cell) {
                SCOPED_TRACE(CellName(row, cell.col).toStdString());
                EXPECT_TRUE(SameValue(cell.value, fresh.sheet(n).value(row, cell.col)));
            });
    }
}

// Formulas on other sheets follow the edited sheet's references whatever its name, and
// those naming no sheet keep to their own.
TEST_F(StructureTest, OtherSheetsFollowOnlyReferencesToTheEditedSheet)
{
    wb.renameSheet(1, QStringLiteral("O'Neil"));
    Sheet& other = wb.sheet(2);
    other.setNumber(4, 1, 7);
    other.setFormula(2, 1, QStringLiteral("A4*3"));
    other.setFormula(3, 1, QStringLiteral("\"!\"&A4"));
    s().insertRows(3, 2);
    EXPECT_EQ(other.formula(1, 1), QStringLiteral("'O''Neil'!A6"));
    EXPECT_TRUE(SameValue(other.value(1, 1), N(4)));
    EXPECT_EQ(other.formula(2, 1), QStringLiteral("A4*3"));
    EXPECT_EQ(other.formula(3, 1), QStringLiteral("\"!\"&A4"));
    other.insertRows(1, 1);
    EXPECT_EQ(other.formula(3, 1), QStringLiteral("A5*3"));
    EXPECT_TRUE(SameValue(other.value(3, 1), N(21)));
    EXPECT_TRUE(SameValue(other.value(4, 1), Value::text(QStringLiteral("!7"))));
}

TEST_F(StructureTest, ColumnsAndCellShifts)
{
    s().insertCols(1, 1);
    EXPECT_EQ(s().formula(1, 3), QStringLiteral("SUM(B1:B5)"));
    EXPECT_TRUE(SameValue(s().value(1, 3), N(15)));
    s().deleteCols(2, 1); // the data column goes
    EXPECT_EQ(s().formula(1, 2), QStringLiteral("SUM(#REF!)"));
    EXPECT_TRUE(SameValue(s().value(1, 2), E(CellError::Ref)));

    Workbook w;
    Sheet& t = w.sheet(1);
    for (int r = 1; r <= 3; ++r) {
        t.setNumber(r, 1, r);
        t.setNumber(r, 2, 10 * r);
    }
    t.setFormula(5, 3, QStringLiteral("A2+B2"));
    t.insertCells(Range{2, 1, 2, 1}, Shift::Rows); // only column A moves down
    EXPECT_TRUE(t.value(2, 1).isEmpty());
    EXPECT_TRUE(SameValue(t.value(3, 1), N(2)));
    EXPECT_TRUE(SameValue(t.value(2, 2), N(20)));
    EXPECT_EQ(t.formula(5, 3), QStringLiteral("A3+B2"));
    t.deleteCells(Range{1, 1, 1, 1}, Shift::Columns); // row 1 moves left
    EXPECT_TRUE(SameValue(t.value(1, 1), N(10)));
}

TEST_F(StructureTest, ClearKinds)
{
    s().setNumberFormat(Range{1, 1, 2, 1}, QStringLiteral("0.00"));
    s().clear(Range::cell(1, 1), ClearKind::Contents);
    EXPECT_TRUE(s().value(1, 1).isEmpty());
    EXPECT_EQ(s().format(1, 1).numberFormat, QStringLiteral("0.00"));
    EXPECT_TRUE(SameValue(s().value(1, 2), N(14)));
    s().clear(Range::cell(2, 1), ClearKind::Formats);
    EXPECT_TRUE(SameValue(s().value(2, 1), N(2)));
    EXPECT_EQ(s().format(2, 1).numberFormat, QStringLiteral("General"));
    s().clear(Range{1, 1, 5, 4}, ClearKind::All);
    EXPECT_EQ(s().lastRow(), 0);
    EXPECT_FALSE(s().hasFormula(1, 2));
    EXPECT_TRUE(SameValue(wb.sheet(2).value(1, 1), N(0)));
}

TEST_F(StructureTest, CopyPasteMovesRelativeReferences)
{
    s().setFormula(1, 5, QStringLiteral("A1*$A$1+SUM(A$1:A1)"));
    s().setNumberFormat(Range::cell(1, 5), QStringLiteral("0.0"));
    const ClipData clip = CopyRange(s(), Range::cell(1, 5));
    PasteRange(s(), clip, 3, 6);
    EXPECT_EQ(s().formula(3, 6), QStringLiteral("B3*$A$1+SUM(B$1:B3)"));
    EXPECT_EQ(s().format(3, 6).numberFormat, QStringLiteral("0.0"));
    PasteRange(s(), CopyRange(s(), Range::cell(1, 3)), 1, 7, PasteKind::Values);
    EXPECT_FALSE(s().hasFormula(1, 7));
    EXPECT_TRUE(SameValue(s().value(1, 7), N(6)));
    // relative references moved off the sheet
    PasteRange(s(), CopyRange(s(), Range::cell(1, 3)), 1, 1, PasteKind::Formulas);
    EXPECT_EQ(s().formula(1, 1), QStringLiteral("#REF!*2"));
    EXPECT_TRUE(SameValue(s().value(1, 1), E(CellError::Ref)));
    s().setFormula(2, 5, QStringLiteral("E1"));
    PasteRange(s(), CopyRange(s(), Range::cell(2, 5)), 1, 6);
    EXPECT_EQ(s().formula(1, 6), QStringLiteral("#REF!"));

    // into another workbook: sheets are found there by name
    Workbook other;
    other.insertSheet(2).setNumber(4, 1, 40);
    PasteRange(other.sheet(1), CopyRange(wb.sheet(2), Range::cell(1, 1)), 1, 1);
    EXPECT_EQ(other.sheet(1).formula(1, 1), QStringLiteral("Sheet1!A4"));
    EXPECT_TRUE(SameValue(other.sheet(1).value(1, 1), N(0)));
    other.sheet(1).setNumber(4, 1, 9);
    EXPECT_TRUE(SameValue(other.sheet(1).value(1, 1), N(9)));
}

// A10:D11 of `from`: values, formulas reading cells before and after them in their row and in
// the row above, formatted empty cells.
void FillBlock(Sheet& from)
{
    from.setNumber(10, 1, 2);
    from.setNumberFormat(Range::cell(10, 1), QStringLiteral("0.00"));
    from.setFormula(10, 2, QStringLiteral("A10+C10"));
    from.setNumber(10, 3, 3);
    from.modifyFormat(Range::cell(10, 4), [](CellFormat& f) { f.font.bold = true; });
    from.setText(11, 1, QStringLiteral("x"));
    from.setFormula(11, 2, QStringLiteral("B10*2+D11"));
    from.setNumber(11, 4, 5);
    from.modifyFormat(Range{10, 3, 10, 4}, [](CellFormat& f) { f.alignment.wrap = true; });
}

// A block of several rows pasted into another workbook holds what the source holds, cell by
// cell: values, formulas reading cells before and after them in their row and in the row
// above, formatted empty cells; a cell of the target the block leaves empty is emptied. Its
// values are the ones a full calculation gives.
TEST(PasteBlockTest, RowsOfValuesFormulasAndFormatsArriveWhole)
{
    Workbook source;
    Sheet& from = source.sheet(1);
    FillBlock(from);
    Workbook target;
    Sheet& to = target.sheet(1);
    to.setNumber(3, 3, 99); // under the empty C11
    PasteRange(to, CopyRange(from, Range{10, 1, 11, 4}), 2, 2);
    Workbook fresh;
    fresh.copyFrom(target);
    fresh.recalcAll();
    for (int row = 10; row <= 11; ++row)
        for (int col = 1; col <= 4; ++col) {
            const int r = row - 8, c = col + 1;
            EXPECT_TRUE(SameValue(to.value(r, c), from.value(row, col))) << row << ' ' << col;
            EXPECT_TRUE(SameValue(to.value(r, c), fresh.sheet(1).value(r, c))) << row << ' ' << col;
            EXPECT_EQ(to.format(r, c), from.format(row, col)) << row << ' ' << col;
            EXPECT_EQ(to.hasFormula(r, c), from.hasFormula(row, col)) << row << ' ' << col;
        }
    EXPECT_EQ(to.formula(2, 3), QStringLiteral("B2+D2"));
    EXPECT_TRUE(SameValue(to.value(3, 3), N(15)));
    EXPECT_EQ(to.cellAt(3, 4), nullptr);
}

// A copy of cells straight into another workbook leaves it as a paste of their copy does: cells,
// format indexes, formulas, values and the sizes of whole rows and columns, for every paste kind.
TEST(PasteBlockTest, CellsCopiedStraightAsAPasteOfTheirCopy)
{
    Workbook source;
    Sheet& from = source.sheet(1);
    FillBlock(from);
    from.setFormula(12, 3, QStringLiteral("$A$10*B11"));
    from.setRowHeight(11, 11, 600);
    from.setColWidth(2, 2, 2000);
    struct Case {
        Range range;
        int row, col; // where it goes
    };
    const auto pasted = [&](const Case& c, PasteKind kind, bool straight) {
        Workbook target;
        Sheet& to = target.sheet(1);
        to.modifyFormat(Range::cell(1, 1), [](CellFormat& f) { f.font.italic = true; });
        to.setNumber(4, 3, 99);
        if (straight)
            CopyCells(from, c.range, to, c.row, c.col, kind);
        else
            PasteRange(to, CopyRange(from, c.range), c.row, c.col, kind);
        QString out = Dump(to) + QLatin1Char('\n');
        for (int line = 1; line <= 8; ++line)
            out += QStringLiteral("%1: %2 %3\n").arg(line).arg(to.rowHeight(line)).arg(to.colWidth(line));
        return out + QStringLiteral("formats %1").arg(target.formats().size());
    };
    for (const Case& c : {Case{{10, 1, 12, 4}, 3, 2}, Case{Range::rows(10, 12), 3, 1}, Case{Range::cols(1, 4), 1, 2}})
        for (const PasteKind kind : {PasteKind::All, PasteKind::Formulas, PasteKind::Values, PasteKind::Formats}) {
            SCOPED_TRACE(testing::Message() << c.range.row1 << ',' << c.range.col1 << ':' << c.range.row2 << ','
                                            << c.range.col2 << " kind " << int(kind));
            EXPECT_EQ(pasted(c, kind, true), pasted(c, kind, false));
        }
}

TEST_F(StructureTest, CutAndPasteMovesAndFormulasFollow)
{
    EditCut(s(), Range{3, 1, 4, 1});
    EditPaste(s(), 10, 2);
    EXPECT_TRUE(s().value(3, 1).isEmpty());
    EXPECT_TRUE(SameValue(s().value(10, 2), N(3)));
    EXPECT_EQ(s().formula(1, 3), QStringLiteral("B10*2"));
    EXPECT_EQ(wb.sheet(2).formula(1, 1), QStringLiteral("Sheet1!B11"));
    EXPECT_TRUE(SameValue(wb.sheet(2).value(1, 1), N(4)));
    EXPECT_TRUE(ClipboardData().isEmpty());

    Workbook other;
    EditCut(s(), Range::cell(5, 1));
    EditPaste(other.sheet(1), 1, 1);
    EXPECT_TRUE(SameValue(other.sheet(1).value(1, 1), N(5)));
    EXPECT_TRUE(s().value(5, 1).isEmpty());
}

TEST_F(StructureTest, SortOnSeveralKeys)
{
    Workbook w;
    Sheet& t = w.sheet(1);
    const char* names[] = {"b", "a", "b", "", "a"};
    const double values[] = {2, 5, 1, 9, 3};
    for (int i = 0; i < 5; ++i) {
        t.setText(i + 1, 1, QString::fromLatin1(names[i]));
        t.setNumber(i + 1, 2, values[i]);
        t.setFormula(i + 1, 3, QStringLiteral("B%1*10").arg(i + 1));
    }
    t.sort(Range{1, 1, 5, 3}, true, {{1, true}, {2, false}});
    const char* sortedNames[] = {"a", "a", "b", "b", ""};
    const double sortedValues[] = {5, 3, 2, 1, 9};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.value(i + 1, 1).asText(), QString::fromLatin1(sortedNames[i])) << i;
        EXPECT_TRUE(SameValue(t.value(i + 1, 2), N(sortedValues[i]))) << i;
        EXPECT_EQ(t.formula(i + 1, 3), QStringLiteral("B%1*10").arg(i + 1)) << i;
        EXPECT_TRUE(SameValue(t.value(i + 1, 3), N(sortedValues[i] * 10))) << i;
    }
    EXPECT_THROW(t.sort(Range{1, 1, 5, 3}, true, {{7, true}}), Error);
}

TEST_F(StructureTest, SheetsRenamedDeletedAndAdded)
{
    wb.renameSheet(1, QStringLiteral("My data"));
    EXPECT_EQ(wb.sheet(2).formula(1, 1), QStringLiteral("'My data'!A4"));
    EXPECT_EQ(wb.nameDefinition(QStringLiteral("Second")), QStringLiteral("'My data'!$A$2"));
    EXPECT_THROW(wb.renameSheet(2, QStringLiteral("my DATA")), Error);
    EXPECT_THROW(wb.renameSheet(2, QStringLiteral("a:b")), Error);
    wb.sheet(2).setFormula(2, 1, QStringLiteral("Later!A1+1"));
    EXPECT_TRUE(SameValue(wb.sheet(2).value(2, 1), E(CellError::Ref)));
    wb.insertSheet(3, QStringLiteral("Later")).setNumber(1, 1, 41);
    EXPECT_TRUE(SameValue(wb.sheet(2).value(2, 1), N(42)));
    wb.deleteSheets(1);
    EXPECT_EQ(wb.sheet(1).formula(1, 1), QStringLiteral("#REF!"));
    EXPECT_TRUE(SameValue(wb.sheet(1).value(1, 1), E(CellError::Ref)));
    EXPECT_EQ(wb.sheetCount(), 2);
    try {
        wb.deleteSheets(1, 2);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrLastSheet);
    }
}

TEST_F(StructureTest, EditRecalculatesOnlyDependents)
{
    Workbook w;
    Sheet& t = w.sheet(1);
    for (int r = 1; r <= 200; ++r) {
        t.setNumber(r, 1, r);
        t.setFormula(r, 2, QStringLiteral("A%1*2").arg(r));
        t.setFormula(r, 3, QStringLiteral("B%1+1").arg(r));
    }
    t.setFormula(201, 2, QStringLiteral("SUM(B1:B200)"));
    const quint64 before = w.evaluationCount();
    t.setNumber(50, 1, 1000);
    EXPECT_EQ(w.evaluationCount() - before, 3u); // B50, C50, B201
    EXPECT_TRUE(SameValue(t.value(50, 3), N(2001)));
    EXPECT_TRUE(SameValue(t.value(201, 2), N(200 * 201 - 100 + 2000)));
}

TEST_F(StructureTest, EditsReachFormulasOverRangesOfEverySizeAndNoneRemoved)
{
    Workbook w;
    Sheet& t = w.sheet(1);
    for (int r = 1; r <= 20000; ++r)
        t.setNumber(r, 1, 1);
    t.setFormula(1, 3, QStringLiteral("SUM(A1000:A1030)")); // across two blocks of rows
    t.setFormula(2, 3, QStringLiteral("SUM(A2040:B2050)")); // elsewhere
    t.setFormula(3, 3, QStringLiteral("SUM(A1:A20000)"));   // over many blocks
    t.setFormula(4, 3, QStringLiteral("SUM(A:A)"));
    t.setFormula(5, 3, QStringLiteral("A1025*2"));
    quint64 before = w.evaluationCount();
    t.setNumber(1025, 1, 5);
    EXPECT_EQ(w.evaluationCount() - before, 4u); // C1, C3, C4, C5
    EXPECT_TRUE(SameValue(t.value(1, 3), N(35)));
    EXPECT_TRUE(SameValue(t.value(2, 3), N(11)));
    EXPECT_TRUE(SameValue(t.value(4, 3), N(20004)));
    EXPECT_TRUE(SameValue(t.value(5, 3), N(10)));
    // formulas replaced by values are no longer reached
    t.setNumber(1, 3, 0);
    t.setNumber(4, 3, 0);
    t.setNumber(5, 3, 0);
    before = w.evaluationCount();
    t.setNumber(1024, 1, 3);
    EXPECT_EQ(w.evaluationCount() - before, 1u); // C3
    EXPECT_TRUE(SameValue(t.value(3, 3), N(20006)));
    EXPECT_TRUE(SameValue(t.value(1, 3), N(0)));
}

// Ranges of every height, within and across the edges of the blocks of rows they are filed
// under, reach just the formulas over a changed cell, also once rows inserted and deleted
// above, inside and below them moved or resized them.
TEST(StructureEditsTest, ChangedCellsReachJustTheRangesHoldingThemThroughRowEdits)
{
    Workbook w;
    Sheet& t = w.sheet(1);
    for (int r = 1; r <= 20000; ++r)
        t.setNumber(r, 1, r % 7);
    const char* ranges[] = {"A40:A60", "A60:A70",      "A100:A355", "A100:A340",   "A8000:A8400", "A1:A4100",
                            "A2:B20",  "A5000:A70000", "A:A",       "A8180:A8200", "A4090:A4200"};
    for (int i = 0; i < int(std::size(ranges)); ++i)
        t.setFormula(30001 + i, 3, QStringLiteral("SUM(%1)").arg(QLatin1String(ranges[i])));
    const QRegularExpression rows(QStringLiteral("SUM\\(A(\\d*):[AB](\\d*)\\)"));
    struct Sum {
        int row, row1, row2;
    };
    const auto sums = [&] {
        std::vector<Sum> out;
        t.visitCells(Range{1, 3, MaxRows, 3}, [&](int row, const Cell& c) {
            if (!c.formula)
                return;
            const QRegularExpressionMatch m = rows.match(t.formula(row, 3));
            EXPECT_TRUE(m.hasMatch()) << t.formula(row, 3).toStdString();
            out.push_back({row, m.captured(1).isEmpty() ? 1 : m.captured(1).toInt(),
                           m.captured(2).isEmpty() ? MaxRows : m.captured(2).toInt()});
        });
        return out;
    };
    const int probes[] = {1,    2,    20,   21,   39,   40,   56,   60,   61,   64,    70,    71,   99,
                          100,  340,  341,  355,  356,  512,  4096, 4100, 4101, 4200,  5000,  7999, 8000,
                          8180, 8192, 8193, 8200, 8400, 8401, 8500, 8600, 8700, 19000, 20000, 20300};
    struct Edit {
        const char* what;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"none", [] {}},
        {"rows inserted inside and above ranges", [&] { t.insertRows(50, 7); }},
        {"rows inserted on a block's edge", [&] { t.insertRows(8192, 300); }},
        {"rows deleted across a range's top", [&] { t.deleteRows(90, 30); }},
        {"the first row deleted", [&] { t.deleteRows(1, 1); }},
    };
    double bump = 100;
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.run();
        const std::vector<Sum> now = sums();
        ASSERT_EQ(now.size(), std::size(ranges));
        for (const int probe : probes) {
            SCOPED_TRACE(probe);
            const quint64 before = w.evaluationCount();
            t.setNumber(probe, 1, ++bump);
            const auto holding =
                std::count_if(now.begin(), now.end(), [&](const Sum& s) { return s.row1 <= probe && probe <= s.row2; });
            EXPECT_EQ(w.evaluationCount() - before, quint64(holding));
        }
        for (const Sum& s : now) {
            double sum = 0;
            t.visitCells(Range{s.row1, 1, s.row2, 2}, [&](int, const Cell& c) { sum += c.value.asNumber(); });
            EXPECT_TRUE(SameValue(t.value(s.row, 3), N(sum))) << s.row1 << ":" << s.row2;
        }
    }
}

// B1 sums A1:A`last` from the numbers it keeps; C1 adds the same range anew.
void LongSumFollowsEveryKindOfChange(int last)
{
    SCOPED_TRACE(last);
    Workbook w;
    Sheet& t = w.sheet(1);
    const QString range = QStringLiteral("A1:A%1").arg(last), range2 = QStringLiteral("A2:A%1").arg(last);
    for (int r = 1; r <= 5000; ++r)
        t.setNumber(r, 1, 0.1 * r);
    t.setFormula(1, 2, QStringLiteral("SUM(%1)").arg(range));
    t.setFormula(1, 3, QStringLiteral("SUM(%1)+0").arg(range));
    const auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        const Value kept = t.value(1, 2), fresh = t.value(1, 3);
        EXPECT_EQ(kept.type(), fresh.type());
        if (kept.isNumber())
            EXPECT_EQ(kept.asNumber(), fresh.asNumber()); // same bits, not only close
        else
            EXPECT_EQ(kept, fresh);
    };
    t.setNumber(10, 1, 7.3);
    same("first edit");
    t.setNumber(20, 1, 3.3);
    same("second edit");
    t.setNumber(5500, 1, 2.2);
    same("below the rows there were");
    t.setText(30, 1, QStringLiteral("text"));
    same("a text");
    t.setFormula(40, 1, QStringLiteral("1/0"));
    EXPECT_EQ(t.value(1, 2), Value::error(CellError::Div0));
    same("an error");
    t.setValue(40, 1, Value());
    same("the error gone");
    t.setNumber(51, 1, 4.4);
    t.setFormula(50, 1, QStringLiteral("A51*2"));
    t.setNumber(51, 1, 0.7);
    same("a formula in the range follows its precedent");
    w.setAutoRecalc(false);
    t.setNumber(60, 1, 9.9);
    t.setNumber(61, 1, 8.8);
    w.recalc();
    same("manual recalculation");
    w.setAutoRecalc(true);
    t.insertRows(100, 3);
    t.setNumber(101, 1, 5.5);
    same("rows inserted in the range");
    t.clear(Range{200, 1, 4000, 1});
    same("much of the range cleared");
    t.setNumber(300, 1, 1.1);
    same("after the clear");
    // a sum written anew over another range starts from numbers of its own
    t.setFormula(1, 2, QStringLiteral("SUM(%1)").arg(range2));
    t.setFormula(1, 3, QStringLiteral("SUM(%1)+0").arg(range2));
    t.setNumber(1, 1, 50);
    t.setNumber(2, 1, 6.6);
    same("a sum written anew");
}

// Ranges over several columns, of their own sheet and read from another, reach the formulas over
// a changed cell in each of their columns and in no other, also once columns inserted and deleted
// and cells pushed right moved them, and once a column's only range is gone.
TEST(StructureEditsTest, ChangedCellsReachRangesInEachOfTheirColumns)
{
    Workbook w;
    Sheet& t = w.sheet(1);
    Sheet& other = w.insertSheet(2);
    for (int r = 1; r <= 40; ++r)
        for (int c = 1; c <= 9; ++c)
            t.setNumber(r, c, r * 10 + c);
    t.setFormula(1, 14, QStringLiteral("SUM(B1:D30)"));
    t.setFormula(2, 14, QStringLiteral("SUM(F5:F40)"));
    other.setFormula(1, 1, QStringLiteral("SUM(Sheet1!C2:H20)"));
    other.setFormula(2, 1, QStringLiteral("SUM(Sheet1!A1:A20)+Sheet1!G3"));
    struct Edit {
        const char* what;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"none", [] {}},
        {"columns inserted inside the ranges", [&] { t.insertCols(3, 2); }},
        {"the first column deleted", [&] { t.deleteCols(1, 1); }},
        {"cells of the top rows pushed right",
         [&] {
             t.insertCells({1, 1, 12, 2}, Shift::Columns);
         }},
        {"a sum replaced by a number", [&] { t.setNumber(2, 14, 0); }},
    };
    double bump = 1000;
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.run();
        for (int col = 1; col <= 13; ++col)
            for (const int row : {1, 2, 5, 12, 20, 30, 40}) {
                SCOPED_TRACE(CellName(row, col).toStdString());
                t.setNumber(row, col, ++bump);
                Workbook fresh;
                fresh.copyFrom(w);
                fresh.recalcAll();
                for (int n = 1; n <= 2; ++n)
                    w.sheet(n).visitCells(Range::wholeSheet(), [&](int r, const Cell& cell) {
                        if (cell.formula) {
                            EXPECT_TRUE(SameValue(cell.value, fresh.sheet(n).value(r, cell.col)))
                                << n << '!' << CellName(r, cell.col).toStdString();
                        }
                    });
            }
    }
}

TEST_F(StructureTest, LongSumsFollowEveryKindOfChangeToTheBit)
{
    // a range past the filled rows, and one as long as a large chapter of an estimate
    for (const int last : {6000, 700})
        LongSumFollowsEveryKindOfChange(last);
}

TEST_F(StructureTest, AbsoluteReferencesWithLikeDigitsStayApart)
{
    // $E$26 and $FI$1: rows and columns whose digits could run together
    s().setNumber(26, 5, 7);
    s().setNumber(1, 165, 9);
    s().setFormula(10, 4, QStringLiteral("$E$26"));
    s().setFormula(11, 4, QStringLiteral("$FI$1"));
    EXPECT_TRUE(SameValue(s().value(10, 4), N(7)));
    EXPECT_TRUE(SameValue(s().value(11, 4), N(9)));
}

TEST_F(StructureTest, ManualRecalculation)
{
    wb.setAutoRecalc(false);
    s().setNumber(1, 1, 100);
    EXPECT_TRUE(SameValue(s().value(1, 2), N(15)));
    s().setFormula(2, 2, QStringLiteral("A1+1")); // a formula just set shows its result
    EXPECT_TRUE(SameValue(s().value(2, 2), N(101)));
    wb.recalc();
    EXPECT_TRUE(SameValue(s().value(1, 2), N(114)));
    s().setNumber(2, 1, 0);
    wb.setAutoRecalc(true);
    EXPECT_TRUE(SameValue(s().value(1, 2), N(112)));
}

TEST_F(StructureTest, CircularReferencesIterate)
{
    Workbook w;
    Sheet& t = w.sheet(1);
    t.setFormula(1, 1, QStringLiteral("B1/2+1"));
    t.setFormula(1, 2, QStringLiteral("A1"));
    EXPECT_EQ(w.circularReference().sheet, 1);
    w.setIteration(true, 100, 1e-9);
    w.recalcAll();
    EXPECT_NEAR(t.value(1, 1).asNumber(), 2.0, 1e-6);
    w.setIteration(true, 3, 0);
    t.setFormula(1, 1, QStringLiteral("B1/2+10")); // heads for 20 but stops after 3 rounds
    EXPECT_GT(std::fabs(t.value(1, 1).asNumber() - 20.0), 1.0);
    w.setIteration(true, 200, 1e-9);
    w.recalcAll();
    EXPECT_NEAR(t.value(1, 1).asNumber(), 20.0, 1e-6);
}

TEST_F(StructureTest, ViewsHearOfChanges)
{
    QSignalSpy cells(&wb, &Workbook::cellsChanged);
    QSignalSpy layout(&wb, &Workbook::layoutChanged);
    QSignalSpy refresh(&wb, &Workbook::refreshNeeded);
    s().setNumber(1, 1, 7);
    ASSERT_GE(cells.count(), 2); // the cell, then the formulas recalculated
    EXPECT_EQ(cells.first().at(0).toInt(), 1);
    s().setColWidth(2, 3, 1200);
    EXPECT_EQ(layout.count(), 1);
    wb.setRepaint(false);
    cells.clear();
    s().setNumber(2, 1, 7);
    EXPECT_EQ(cells.count(), 0);
    wb.setRepaint(true);
    EXPECT_EQ(refresh.count(), 1);
}

TEST_F(StructureTest, ProtectionAndSelection)
{
    s().modifyFormat(Range::cell(1, 1), [](CellFormat& f) { f.locked = false; });
    EXPECT_TRUE(s().canEdit(2, 1));
    s().setProtected(true);
    EXPECT_TRUE(s().canEdit(1, 1));
    EXPECT_FALSE(s().canEdit(2, 1));
    s().setSelectionText(QStringLiteral("A1:B3,D4"));
    EXPECT_EQ(s().selection().areas.size(), 2u);
    EXPECT_EQ(s().selectionText(), QStringLiteral("A1:B3,D4"));
    s().setActiveCell(2, 2);
    EXPECT_EQ(s().selection().areas.size(), 2u);
    s().setActiveCell(9, 9);
    EXPECT_EQ(s().selectionText(), QStringLiteral("I9"));
    EXPECT_THROW(s().setSelectionText(QStringLiteral("A1:")), Error);
}

} // namespace
