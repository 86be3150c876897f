#include "estimate/environment/PriceModes.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/PageFormats.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/minute/KindSheetRows.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

namespace environment {

namespace {

using startup::Text;

// The columns of a kind page by role; the supply page is the labour page shifted by two.
struct PageColumns {
    int factor, coefficient, amount, weight, factorStore, coefficientStore, margin;
    QString costTotalCell; // the footer cell of the cost times the default coefficient
};

PageColumns ColumnsOf(bool labourPage)
{
    const int shift = labourPage ? 0 : 2;
    return {9 - shift, 10 - shift, 11 - shift, 12 - shift, 13 - shift, 14 - shift, 15 - shift, {}};
}

QString ModeCellName(int col, int row)
{
    return startup::ColumnNumberToLetters(col) + QString::number(row);
}

QString AbsoluteModeCell(int col, int row)
{
    return QLatin1Char('$') + startup::ColumnNumberToLetters(col) + QLatin1Char('$') + QString::number(row);
}

void RedFont(sheet::Sheet& s, const sheet::Range& range, bool bold, int size = 200)
{
    s.modifyFormat(range, [&](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = size;
        f.font.bold = bold;
        f.font.color = Red;
    });
}

void PlainFont(sheet::Sheet& s, const sheet::Range& range)
{
    s.modifyFormat(range, [&](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = 200;
        f.font.bold = false;
        f.font.color = Black;
    });
}

sheet::Range Column(int col)
{
    return {FirstKindRow, col, LastKindRow, col};
}

// Dispatched rows of mode 1: the weight in the factor's share of the margin to dispatch.
void WriteDispatchedRow(sheet::Sheet& s, const PageColumns& c, int r, const QString& s2)
{
    FillRange(s, sheet::Range::cell(r, c.factor), NoFillColour);
    FillRange(s, sheet::Range::cell(r, c.coefficient), LightGreen);
    PlainFont(s, sheet::Range::cell(r, c.coefficient));
    s.setFormula(r, c.coefficient, QStringLiteral("IF(C%1<>0,%2/C%1,%3C10)").arg(r).arg(ModeCellName(c.amount, r), s2));
    s.setNumber(r, c.margin, 0);
    s.setFormula(r, c.amount,
                 QStringLiteral("(%1*%2)+C%3").arg(ModeCellName(c.weight, r), AbsoluteModeCell(c.weight, 111)).arg(r));
    s.setFormula(r, c.weight,
                 QStringLiteral("%1*C%2*(%3$C$10-1.0000001)").arg(ModeCellName(c.factor, r)).arg(r).arg(s2));
}

// Direct rows of mode 1: a typed coefficient.
void WriteDirectRow(sheet::Sheet& s, const PageColumns& c, int r)
{
    FillRange(s, sheet::Range::cell(r, c.factor), Black);
    FillRange(s, sheet::Range::cell(r, c.coefficient), LightOrange);
    RedFont(s, sheet::Range::cell(r, c.coefficient), true);
    s.setFormula(r, c.margin, QStringLiteral("(%1*C%2)-C%2").arg(ModeCellName(c.coefficient, r)).arg(r));
    s.setFormula(r, c.amount, QStringLiteral("%1*C%2").arg(ModeCellName(c.coefficient, r)).arg(r));
    s.setNumber(r, c.weight, 0);
}

// The formulas of kind row `r` in `mode`; typed coefficients and factors stay.
void WriteKindRowFormulas(sheet::Sheet& s, const PageColumns& c, int r, int mode, const QString& s2)
{
    switch (mode) {
    case CoefficientPerKind:
        s.setFormula(r, c.amount, QStringLiteral("C%1*%2").arg(r).arg(ModeCellName(c.factor, r)));
        break;
    case Dispatch:
        if (s.hasFormula(r, c.weight))
            WriteDispatchedRow(s, c, r, s2);
        else
            WriteDirectRow(s, c, r);
        break;
    default:
        s.setFormula(r, c.amount, QStringLiteral("C%1*%2").arg(r).arg(ModeCellName(c.coefficient, r)));
        s.setFormula(r, c.coefficient, s2 + QStringLiteral("$C$10"));
        break;
    }
}

// The page's main coefficient cell: C110 of the labour page, C108 of the supply page.
void WriteMainCoefficient(sheet::Sheet& s, bool labourPage, int mode, const QString& s2)
{
    const int row = labourPage ? 110 : 108;
    if (mode == OneCoefficient)
        s.setFormula(row, 3, QStringLiteral("C%1*%2C10").arg(row - 2).arg(s2));
    else
        s.setFormula(row, 3, labourPage ? QStringLiteral("K104") : QStringLiteral("I104"));
}

// The check cells of mode 1: the margin left to dispatch and the warning when the total differs from C7.
void WriteDispatchChecks(sheet::Workbook& book, bool labourPage, const QString& s2)
{
    const QString s3 = SheetReference(book.sheet(LabourSheet).name());
    const QString s4 = SheetReference(book.sheet(SupplySheet).name());
    sheet::Sheet& s = book.sheet(labourPage ? LabourSheet : SupplySheet);
    const int row = 109, col = labourPage ? 12 : 10;
    if (labourPage) {
        s.setFormula(104, 15, QStringLiteral("SUM(O4:O103)"));
        s.setFormula(row, col, QStringLiteral("%1C7-(%1H7-%1C6)-(O104+%2M104)").arg(s2, s4));
    } else {
        s.setFormula(104, 13, QStringLiteral("SUM(M4:M103)"));
        s.setFormula(row, col, QStringLiteral("%1C7-(%1H7-%1C6)-(M104+%2O104)").arg(s2, s3));
    }
}

// The warning shown while the dispatched total, with the costs typed on the tasks, differs from sheet 2 C7.
QString DispatchWarningFormula(const QString& s2, const QString& s3, const QString& s4)
{
    return QStringLiteral("IF(ROUND(%1I104+%2K104+%3H6,-1)<>ROUND(%3C7,-1),\"%4\",\"\")")
        .arg(s4, s3, s2, QString(Text(1093)).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
}

QString Quoted(int entry)
{
    return QLatin1Char('"') + Text(entry).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Sheet 2 C7 back from its store in sheet 3 L115, for modes 0 and 1.
void RestoreSellingPriceCell(sheet::Workbook& book)
{
    sheet::Sheet& summary = book.sheet(SummarySheet);
    const sheet::Sheet& labour = book.sheet(LabourSheet);
    LockRange(summary, sheet::Range::cell(7, 3), false);
    FillRange(summary, sheet::Range::cell(7, 3), NoFillColour);
    if (labour.hasFormula(115, 12))
        summary.setFormula(7, 3, labour.formula(115, 12));
    else
        summary.setNumber(7, 3, labour.number(115, 12));
}

void ApplyOneCoefficient(sheet::Workbook& book, const QString& s2)
{
    RestoreSellingPriceCell(book);
    sheet::Sheet& summary = book.sheet(SummarySheet);
    for (int row = 2; row <= 5; ++row)
        summary.setText(row, 8, QString());
    for (bool labourPage : {true, false}) {
        sheet::Sheet& s = book.sheet(labourPage ? LabourSheet : SupplySheet);
        const PageColumns c = ColumnsOf(labourPage);
        s.setColHidden(c.factor, c.amount, true);
        for (int r = FirstKindRow; r <= LastKindRow; ++r) {
            WriteKindRowFormulas(s, c, r, OneCoefficient, s2);
            s.setNumber(r, c.factor, s.number(r, c.factorStore));
        }
        WriteMainCoefficient(s, labourPage, OneCoefficient, s2);
        if (!labourPage) {
            s.setText(106, 5, QString());
            s.setText(107, 5, QString());
        }
        s.setText(3, c.factor, Text(6657));
    }
}

void ApplyDispatch(sheet::Workbook& book, const QString& s2)
{
    sheet::Sheet& labour = book.sheet(LabourSheet);
    if (labour.text(115, 14).compare(QStringLiteral("NOCOEFF"), Qt::CaseInsensitive) == 0)
        labour.setText(115, 14, QStringLiteral("COEFF"));
    RestoreSellingPriceCell(book);
    sheet::Sheet& summary = book.sheet(SummarySheet);
    const QString s3 = SheetReference(labour.name());
    const QString s4 = SheetReference(book.sheet(SupplySheet).name());
    summary.setText(2, 8, QString());
    summary.setText(5, 8, QString());
    summary.setFormula(3, 8, DispatchWarningFormula(QString(), s3, s4));
    summary.setFormula(4, 8, QStringLiteral("IF(H3<>\"\",%1,\"\")").arg(Quoted(3385)));
    RedFont(summary, sheet::Range::cell(3, 8), true);
    RedFont(summary, sheet::Range::cell(4, 8), false);
    for (bool labourPage : {true, false}) {
        sheet::Sheet& s = book.sheet(labourPage ? LabourSheet : SupplySheet);
        const PageColumns c = ColumnsOf(labourPage);
        LockRange(s, Column(c.factor), false);
        FillRange(s, Column(c.coefficient), LightGreen);
        LockRange(s, Column(c.coefficient), false);
        s.setColHidden(c.factor, c.amount, false);
        for (int r = FirstKindRow; r <= LastKindRow; ++r) {
            s.setNumber(r, c.factor, s.number(r, c.factorStore));
            if (!s.hasFormula(r, c.weight))
                s.setNumber(r, c.coefficient, s.number(r, c.coefficientStore));
            WriteKindRowFormulas(s, c, r, Dispatch, s2);
        }
        WriteMainCoefficient(s, labourPage, Dispatch, s2);
        s.setText(3, c.factor, Text(6657));
        WriteDispatchChecks(book, labourPage, s2);
        const QString warning =
            labourPage ? DispatchWarningFormula(s2, QString(), s4) : DispatchWarningFormula(s2, s3, QString());
        s.setFormula(106, 5, warning);
        s.setFormula(107, 5, QStringLiteral("IF(E106<>\"\",%1,\"\")").arg(Quoted(3385)));
        RedFont(s, sheet::Range::cell(106, 5), true, 320);
        RedFont(s, sheet::Range::cell(107, 5), true, 240);
        s.setSelection(sheet::Range::cell(FirstKindRow, 1));
    }
}

void ApplyPerKind(sheet::Workbook& book)
{
    sheet::Sheet& labour = book.sheet(LabourSheet);
    const bool first = labour.text(115, 14).compare(QStringLiteral("NOCOEFF"), Qt::CaseInsensitive) == 0;
    if (first)
        labour.setText(115, 14, QStringLiteral("COEFF"));
    sheet::Sheet& summary = book.sheet(SummarySheet);
    const double defaultCoefficient = summary.number(10, 3);
    // The environment's selling price is what the kinds sell for, and the costs typed on the
    // tasks, which sell at cost without kinds.
    summary.setFormula(7, 3,
                       SheetReference(labour.name()) + QStringLiteral("K104+") +
                           SheetReference(book.sheet(SupplySheet).name()) + QStringLiteral("I104+H6"));
    LockRange(summary, sheet::Range::cell(7, 3), true);
    FillRange(summary, sheet::Range::cell(7, 3), White);
    int row = 2;
    for (int entry : {1118, 4253, 5362, 476})
        summary.setText(row++, 8, Text(entry));
    RedFont(summary, {2, 8, 5, 8}, false);
    RedFont(summary, sheet::Range::cell(2, 8), true);
    for (bool labourPage : {true, false}) {
        sheet::Sheet& s = book.sheet(labourPage ? LabourSheet : SupplySheet);
        const PageColumns c = ColumnsOf(labourPage);
        FillRange(s, Column(c.factor), NoFillColour);
        LockRange(s, Column(c.factor), false);
        PlainFont(s, Column(c.factor));
        FillRange(s, Column(c.coefficient), White);
        LockRange(s, Column(c.coefficient), true);
        s.setColHidden(c.factor, c.factor, false);
        s.setColHidden(c.amount, c.amount, false);
        s.setColHidden(c.coefficient, c.coefficient, true);
        for (int r = FirstKindRow; r <= LastKindRow; ++r) {
            WriteKindRowFormulas(s, c, r, CoefficientPerKind, QString());
            s.setNumber(r, c.coefficient, 0);
            s.setNumber(r, c.factor, first ? defaultCoefficient : s.number(r, c.coefficientStore));
        }
        WriteMainCoefficient(s, labourPage, CoefficientPerKind, QString());
        if (!labourPage) {
            s.setText(106, 5, QString());
            s.setText(107, 5, QString());
        }
        s.setText(3, c.factor, Text(3665));
        s.setColWidth(c.weight, c.margin, 0);
    }
}

} // namespace

void StoreModeCoefficients(sheet::Workbook& book, int mode)
{
    if (book.sheetCount() < SupplySheet)
        return;
    const bool automatic = book.autoRecalc();
    book.setAutoRecalc(false);
    sheet::Sheet& labour = book.sheet(LabourSheet);
    sheet::Sheet& supply = book.sheet(SupplySheet);
    if (mode == CoefficientPerKind) {
        for (int r = FirstKindRow; r <= LastKindRow; ++r) {
            labour.setNumber(r, 14, labour.number(r, 9));
            supply.setNumber(r, 12, supply.number(r, 7));
        }
    } else {
        const sheet::Sheet& summary = book.sheet(SummarySheet);
        if (summary.hasFormula(7, 3))
            labour.setFormula(115, 12, summary.formula(7, 3).trimmed());
        else
            labour.setNumber(115, 12, summary.number(7, 3));
        for (int r = FirstKindRow; r <= LastKindRow; ++r) {
            labour.setNumber(r, 13, labour.number(r, 9));
            supply.setNumber(r, 11, supply.number(r, 7));
            if (mode == Dispatch) {
                labour.setNumber(r, 14, labour.number(r, 10));
                supply.setNumber(r, 12, supply.number(r, 8));
            }
        }
    }
    book.setAutoRecalc(automatic);
    book.recalc();
}

void ApplyPriceModeFormulas(sheet::Workbook& book, int mode)
{
    if (book.sheetCount() < SupplySheet)
        return;
    const bool automatic = book.autoRecalc();
    const int current = book.currentSheet();
    book.setAutoRecalc(false);
    const QString s2 = SheetReference(GetEnvironSheet2Name(book));
    try {
        switch (mode) {
        case CoefficientPerKind: ApplyPerKind(book); break;
        case Dispatch: ApplyDispatch(book, s2); break;
        default: ApplyOneCoefficient(book, s2); break;
        }
    } catch (const std::exception&) {
        // A failing cell leaves the rest of the mode as written; the next rebuild lays the pages out again.
    }
    book.setCurrentSheet(current);
    book.setAutoRecalc(automatic);
    book.recalc();
}

bool CoefficientsAreAutoSet(const sheet::Workbook& book)
{
    for (auto [number, col] : {std::pair{int(LabourSheet), 9}, {int(SupplySheet), 7}}) {
        const sheet::Sheet& s = book.sheet(number);
        for (int r = FirstKindRow; r <= LastKindRow; ++r)
            if (s.formula(r, col).contains(QLatin1Char('!')))
                return true;
    }
    return false;
}

void SetCoeffFormulasForMode(sheet::Workbook& book, int mode)
{
    if (book.sheetCount() < SupplySheet)
        return;
    const bool automatic = book.autoRecalc();
    book.setAutoRecalc(false);
    const QString s2 = SheetReference(GetEnvironSheet2Name(book));
    try {
        for (bool labourPage : {true, false}) {
            sheet::Sheet& s = book.sheet(labourPage ? LabourSheet : SupplySheet);
            const PageColumns c = ColumnsOf(labourPage);
            for (int r = FirstKindRow; r <= LastKindRow; ++r)
                WriteKindRowFormulas(s, c, r, mode, s2);
            WriteMainCoefficient(s, labourPage, mode, s2);
        }
    } catch (const std::exception&) {
        // A failing cell leaves the rest as written, as the mode change does.
    }
    book.setAutoRecalc(automatic);
    book.recalc();
}

bool IsBalancingCoefficientCell(int sheetNumber, int row, int col)
{
    if (row < FirstKindRow || row > LastKindRow || (sheetNumber != LabourSheet && sheetNumber != SupplySheet))
        return false;
    return col == ColumnsOf(sheetNumber == LabourSheet).coefficient;
}

void ForceBalancingRow(sheet::Workbook& book, bool labourPage, int row)
{
    if (book.sheetCount() < SupplySheet)
        return;
    const QString s2 = SheetReference(GetEnvironSheet2Name(book));
    WriteDirectRow(book.sheet(labourPage ? LabourSheet : SupplySheet), ColumnsOf(labourPage), row);
    WriteDispatchChecks(book, labourPage, s2);
    RewriteEnvironRowFormulas(book, Dispatch, labourPage, row);
}

void RewriteEnvironRowFormulas(sheet::Workbook& book, int mode, bool labourPage, int skipRow)
{
    if (mode != Dispatch || book.sheetCount() < SupplySheet)
        return;
    const QString s2name = GetEnvironSheet2Name(book);
    const QString s2 = SheetReference(s2name);
    sheet::Sheet& s = book.sheet(labourPage ? LabourSheet : SupplySheet);
    const PageColumns c = ColumnsOf(labourPage);
    const QString amount = startup::ColumnNumberToLetters(c.amount);
    for (int r = FirstKindRow; r <= LastKindRow; ++r) {
        if (r == skipRow)
            continue;
        const QString formula = s.formula(r, c.coefficient).trimmed();
        const auto dispatched = [&](const QString& name) {
            return formula.compare(
                       QStringLiteral("IF(C%1<>0,%2/C%1,%3!C10)").arg(r).arg(amount + QString::number(r), name),
                       Qt::CaseInsensitive) == 0;
        };
        if (dispatched(s2name) || dispatched(QLatin1Char('\'') + s2name + QLatin1Char('\'')))
            WriteDispatchedRow(s, c, r, s2);
        else
            WriteDirectRow(s, c, r);
    }
    WriteDispatchChecks(book, labourPage, s2);
}

bool ECboModeCheck(EnvironmentWindow& window, int newMode)
{
    startup::EstimateWindowBase& base = window.Base();
    base.SetNeedToSave();
    estimatefile::EstimateOptions& options = window.EnvironOptions();
    if (newMode == options.PVMode || newMode < OneCoefficient || newMode > CoefficientPerKind)
        return false;
    startup::SetGlobalPVIsWrong(base, true);
    sheet::Workbook& book = window.EnvironWorkbook();
    if (options.PVMode == CoefficientPerKind && CoefficientsAreAutoSet(book)) {
        const QString question = Text(1093) + QLatin1Char('\r') + Text(4026) + QStringLiteral("\r\r") + Text(2111);
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, QString()) != ui::vbYes)
            return false;
    }
    StoreModeCoefficients(book, options.PVMode);
    options.PVMode = qint16(newMode);
    // Kind pages showing their narrow column set take the full set of the new mode.
    for (int n : {LabourSheet, SupplySheet, CurrencySheet})
        if (book.sheet(n).colHidden(3))
            minute::ShowKindColumns(book.sheet(n), n, minute::KindColumnView::Full, newMode,
                                    OptionColumnsShown(options));
    ApplyPriceModeFormulas(book, newMode);
    base.NeedEnvirRefresh = true;
    window.UnloadIsOverFlag() = false;
    window.RecordEnvironSheetFlag() = true;
    RebuildEnvironSheets(window, Text(880));
    return true;
}

} // namespace environment
