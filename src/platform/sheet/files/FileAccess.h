// Loading and saving helpers shared by the file readers and writers: bulk loading of
// cells without per-cell recalculation, and access to what the files keep.
#pragma once

#include "platform/sheet/Workbook.h"

namespace sheet {

struct VtsAccess {
    static void BeginLoad(Workbook& wb)
    {
        wb.clear();
        ++wb.bulk_;
    }
    // Ends a load: everything to be recalculated when `recalc`, by the workbook that adopts the
    // loaded one as it builds the dependencies once.
    static void EndLoad(Workbook& wb, bool recalc)
    {
        --wb.bulk_;
        wb.pendingAll_ = recalc;
    }
    // A cell as a file holds it: value (a formula's cached value), formula text, format;
    // `code`, when given, is the formula's compiled code (shared with a formula it was copied from).
    // Answers the formula placed, if any.
    static const FormulaCell* SetCell(Sheet& sheet, int row, int col, const Value& value, const QString& formula,
                                      std::uint32_t format, std::shared_ptr<const CompiledFormula> code = nullptr)
    {
        FormulaCell* f = SetUncompiledCell(sheet, row, col, value, QStringView(formula), format);
        if (!f)
            return nullptr;
        if (code)
            f->code = std::move(code);
        else
            Compile(*f, formula);
        return f;
    }
    // The same without compiling the formula: a reader that meets the sheets a formula may
    // name only later compiles its formulas once every sheet exists (Compile). The text is a
    // QStringView, or a std::string_view in UTF-8.
    template <typename Text>
    static FormulaCell* SetUncompiledCell(Sheet& sheet, int row, int col, const Value& value, Text formula,
                                          std::uint32_t format)
    {
        Cell& cell = sheet.cellForWrite(row, col);
        cell.value = value;
        cell.format = format;
        if (formula.size() == 0)
            return nullptr;
        cell.formula = FormulaCell::create(formula, &sheet, row, col);
        return cell.formula.get();
    }
    // Compiles the formula's text; a text that does not compile evaluates to #NAME?.
    static void Compile(FormulaCell& f, const QString& text)
    {
        Workbook& wb = f.sheet->workbook();
        try {
            f.code = wb.compile(text, f.sheet, f.row, f.col);
        } catch (const Error&) {
            f.code = wb.compile(QStringLiteral("#NAME?"), f.sheet, f.row, f.col);
        }
    }
    static void Adopt(Workbook& target, Workbook& loaded) { target.adopt(loaded); }
    static std::vector<std::vector<Cell>>& Rows(Sheet& s) { return s.rows_; }
    static const std::vector<std::vector<Cell>>& Rows(const Sheet& s) { return s.rows_; }
    static LineInfos& RowInfos(Sheet& s) { return s.rows_info_; }
    static LineInfos& ColInfos(Sheet& s)
    {
        s.colFormatsChanged(); // written through the map given
        return s.cols_info_;
    }
    static std::vector<DrawingObject>& Objects(Sheet& s) { return s.objects_; }
    static int& NextObjectId(Sheet& s) { return s.nextObjectId_; }
    static const int& NextObjectId(const Sheet& s) { return s.nextObjectId_; }
    static Selection& SelectionOf(Sheet& s) { return s.selection_; }
    static void SetView(Sheet& s, bool prot, bool grid, bool rowHdr, bool colHdr, int zoom, int fr, int fc, int top,
                        int left, int defRow, int defCol)
    {
        s.protected_ = prot;
        s.showGrid_ = grid;
        s.showRowHeaders_ = rowHdr;
        s.showColHeaders_ = colHdr;
        s.zoom_ = zoom;
        s.frozenRows_ = fr;
        s.frozenCols_ = fc;
        s.topRow_ = top;
        s.leftCol_ = left;
        s.defaultRowHeight_ = defRow;
        s.defaultColWidth_ = defCol;
    }
    static std::vector<std::unique_ptr<Sheet>>& Sheets(Workbook& wb) { return wb.sheets_; }
    static void SetCalc(Workbook& wb, int current, bool tabs, bool autoCalc, bool iter, int maxIter, double maxChange)
    {
        wb.current_ = current;
        wb.showTabs_ = tabs;
        wb.autoRecalc_ = autoCalc;
        wb.setIteration(iter, maxIter, maxChange);
    }
    static std::array<Color, 56>& Palette(Workbook& wb) { return wb.palette_; }
    static void SetSettings(Workbook& wb, const FormatSettings& s) { wb.settings_ = s; }
};

} // namespace sheet
