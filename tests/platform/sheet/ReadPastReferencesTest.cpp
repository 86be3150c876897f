#include "SheetTestSupport.h"

#include <functional>
#include <iterator>

using namespace sheet;

namespace {

// Criteria in A1:A4, numbers below in B8:C11 and on the other sheet in B8:B11; names of
// the first and the last number of column B, and names giving cells by a formula.
void FillSpanData(Workbook& w)
{
    Sheet& data = w.sheet(1);
    w.renameSheet(1, QStringLiteral("Data"));
    Sheet& other = w.insertSheet(2, QStringLiteral("Other"));
    const char* criteria[] = {"x", "y", "x", "x"};
    for (int r = 1; r <= 4; ++r)
        data.setText(r, 1, QString::fromUtf8(criteria[r - 1]));
    for (int r = 8; r <= 11; ++r) {
        data.setNumber(r, 2, 1 << (r - 8));
        data.setNumber(r, 3, 16 << (r - 8));
        other.setNumber(r, 2, 100 << (r - 8));
    }
    w.defineName(QStringLiteral("Amounts"), QStringLiteral("Data!$B$8"));
    w.defineName(QStringLiteral("First"), QStringLiteral("Data!$B$8"));
    w.defineName(QStringLiteral("Last"), QStringLiteral("Data!$B$11"));
    w.defineName(QStringLiteral("Picked"), QStringLiteral("IF(TRUE,Data!$B$8,Data!$C$8)"));
    w.defineName(QStringLiteral("Again"), QStringLiteral("Picked"));
    w.defineName(QStringLiteral("Criteria"), QStringLiteral("CHOOSE(1,Data!$A$1:$A$4,Data!$A$1)"));
    w.defineName(QStringLiteral("Upto"), QStringLiteral("Data!$B$8:IF(TRUE,Data!$B$11,Data!$B$8)"));
    w.defineName(QStringLiteral("Shifted"), QStringLiteral("OFFSET(Data!$B$8,2,0)"));
}

// Every formula's value, sheet by sheet in cell order.
std::vector<Value> SpanFormulaValues(const Workbook& w)
{
    std::vector<Value> out;
    for (int n = 1; n <= w.sheetCount(); ++n)
        w.sheet(n).visitCells(Range::wholeSheet(), [&](int, const Cell& cell) {
            if (cell.formula)
                out.push_back(cell.value);
        });
    return out;
}

std::vector<Value> SpanCalculatedCopy(const Workbook& w)
{
    Workbook fresh;
    fresh.copyFrom(w);
    fresh.recalcAll();
    return SpanFormulaValues(fresh);
}

struct SpanCase {
    const char* formula;
    double value;
    int sheet, row, col; // a cell read that the references written do not name
    double changed;      // the value once that cell holds 1000
};

// SUMIF's sum range as wide and tall as its criteria from the cell written, however that
// cell is given; the range between two references; names (or a name of one) whose definition
// gives a reference by IF, CHOOSE or OFFSET.
const SpanCase kSpanCases[] = {
    {"SUMIF(A1:A4,\"x\",B8)", 13, 1, 10, 2, 1009},
    {"SUMIF(A1:A4,\"x\",B8:B9)", 13, 1, 11, 2, 1005},
    {"SUMIF(A1:A4,\"x\",Other!B8)", 1300, 2, 10, 2, 1900},
    {"SUMIF(A1:A4,\"x\",Amounts)", 13, 1, 11, 2, 1005},
    {"SUMIF(A1:A4,\"x\",IF(TRUE,B8,C8))", 13, 1, 10, 2, 1009},
    {"SUM(B8:B9:B11)", 15, 1, 10, 2, 1011},
    {"SUM(First:Last)", 15, 1, 10, 2, 1011},
    {"SUM(C8:INDEX(B:B,11))", 255, 1, 10, 3, 1191},
    {"SUMIF(A1:A4,\"x\",Picked)", 13, 1, 10, 2, 1009},
    {"SUMIF(A1:A4,\"x\",Again)", 13, 1, 10, 2, 1009},
    {"SUMIF(Criteria,\"x\",B8)", 13, 1, 10, 2, 1009},
    {"SUM(Picked:B11)", 15, 1, 10, 2, 1011},
    {"SUM(Upto)", 15, 1, 10, 2, 1011},
    {"SUM(Shifted)", 4, 1, 10, 2, 1000},
};

} // namespace

// A change to a cell a formula reads beyond the cells its references name reaches it.
TEST(ReadPastReferencesTest, AChangeToACellReadReachesTheFormula)
{
    for (const SpanCase& c : kSpanCases) {
        SCOPED_TRACE(c.formula);
        Workbook w;
        FillSpanData(w);
        Sheet& data = w.sheet(1);
        data.setFormula(1, 5, QString::fromUtf8(c.formula));
        EXPECT_TRUE(SameValue(data.value(1, 5), N(c.value)));
        w.sheet(c.sheet).setNumber(c.row, c.col, 1000);
        EXPECT_TRUE(SameValue(data.value(1, 5), N(c.changed)));
    }
}

// After rows inserted or deleted above, inside and across what the formula reads, each
// cell of the data changed in turn gives the value of a full calculation.
TEST(ReadPastReferencesTest, RowEditsKeepTheCellsReadFollowed)
{
    struct Edit {
        const char* what;
        std::function<void(Workbook&)> run;
    };
    const Edit edits[] = {
        {"a row inserted above", [](Workbook& w) { w.sheet(1).insertRows(1, 1); }},
        {"a row inserted in the criteria", [](Workbook& w) { w.sheet(1).insertRows(3, 1); }},
        {"a row inserted in the numbers", [](Workbook& w) { w.sheet(1).insertRows(11, 1); }},
        {"a row of the numbers deleted", [](Workbook& w) { w.sheet(1).deleteRows(12, 1); }},
        {"a row of the criteria deleted", [](Workbook& w) { w.sheet(1).deleteRows(2, 1); }},
        {"a cell of the numbers pushed down",
         [](Workbook& w) {
             w.sheet(1).insertCells({9, 2, 9, 3}, Shift::Rows);
         }},
        {"a row inserted in the other sheet's numbers", [](Workbook& w) { w.sheet(2).insertRows(10, 1); }},
    };
    for (const SpanCase& c : kSpanCases) {
        SCOPED_TRACE(c.formula);
        Workbook w;
        FillSpanData(w);
        w.sheet(1).setFormula(1, 5, QString::fromUtf8(c.formula));
        double bump = 10000;
        for (const Edit& e : edits) {
            SCOPED_TRACE(e.what);
            e.run(w);
            for (int n = 1; n <= w.sheetCount(); ++n) {
                Sheet& s = w.sheet(n);
                for (int row = 1; row <= 16; ++row)
                    for (const int col : {2, 3}) {
                        s.setNumber(row, col, ++bump);
                        ASSERT_EQ(SpanFormulaValues(w), SpanCalculatedCopy(w))
                            << s.name().toStdString() << " row " << row << " column " << col;
                    }
            }
        }
    }
}

// A name used as a sum range or beside the range operator is followed as it is defined now:
// redefined by IF, back to a plain reference (calculated then only when a cell it reads
// changes), removed and defined again.
TEST(ReadPastReferencesTest, FormulasFollowANameRedefinedOrRemoved)
{
    Workbook w;
    FillSpanData(w);
    Sheet& data = w.sheet(1);
    w.defineName(QStringLiteral("Pick"), QStringLiteral("Data!$B$8"));
    data.setFormula(1, 5, QStringLiteral("SUMIF(A1:A4,\"x\",Pick)"));
    data.setFormula(2, 5, QStringLiteral("SUM(Pick:$C$11)"));
    double bump = 1000;
    const auto cellsReadFollowed = [&] {
        for (int row = 8; row <= 11; ++row)
            for (const int col : {2, 3}) {
                data.setNumber(row, col, ++bump);
                ASSERT_EQ(SpanFormulaValues(w), SpanCalculatedCopy(w)) << "row " << row << " column " << col;
            }
    };
    const auto calculatedOnAnOtherChange = [&] {
        const quint64 before = w.evaluationCount();
        data.setNumber(20, 6, ++bump);
        return w.evaluationCount() - before;
    };
    cellsReadFollowed();
    EXPECT_EQ(calculatedOnAnOtherChange(), 0u);
    w.defineName(QStringLiteral("Pick"), QStringLiteral("IF(Data!$A$1=\"x\",Data!$C$8,Data!$B$8)"));
    cellsReadFollowed();
    data.setText(1, 1, QStringLiteral("y"));
    cellsReadFollowed();
    w.defineName(QStringLiteral("Pick"), QStringLiteral("Data!$C$9"));
    cellsReadFollowed();
    EXPECT_EQ(calculatedOnAnOtherChange(), 0u);
    w.deleteName(QStringLiteral("Pick"));
    EXPECT_TRUE(SameValue(data.value(1, 5), Value::error(CellError::Name)));
    w.defineName(QStringLiteral("Pick"), QStringLiteral("CHOOSE(2,Data!$B$8,Data!$C$8)"));
    cellsReadFollowed();
}
