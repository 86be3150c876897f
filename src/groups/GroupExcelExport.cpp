/*
 * Writes the groups of a base with their composition rows to an .xlsx file through libxlsxwriter,
 * in a plain groups form or an article form with priced formulas. WriteGroupExport takes a
 * template workbook, opens the base and the output, and lets an ExportWriter fill it. The template
 * is adapted in memory and copied by the sheet writer, while the group rows go straight to the
 * output, so they must be written from top to bottom. Formulas carry results computed here by the
 * same arithmetic. Cells with an error result are noted on the way and given their type after the
 * file is closed.
 */
#include "groups/GroupExcelExport.h"

#include "exchange/excel/ExportArticlesXL.h"
#include "groups/GroupExportAmounts.h"
#include "groups/GroupExportFrame.h"
#include "groups/GroupExportRateSheets.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/files/CNumbers.h"
#include "platform/sheet/files/XlsxSheetWriter.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/ArticleTransfer.h"
#include "transfer/GroupArticleLookup.h"
#include "transfer/GroupComponents.h"
#include "transfer/GroupRows.h"
#include "transfer/GroupRunBases.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace groups {

using startup::Text;

namespace {

// Each group reads at most this many composition rows.
constexpr int MaxExportedRows = 1000;
constexpr int FooterBlanks = 30;
// The groups form: the template's heading rows above the data, the families from row 6 of sheet 2.
constexpr int GroupsFirstRow = 5;
constexpr int FamiliesFirstRow = 6;
// Beginning at row 6, 995 families end at row 1000.
constexpr int MaxFamilies = 995;
// The article form: row 1 (50 twips) and the headings of row 2 come from the template.
constexpr int ArticleHeadingRows = 2;
constexpr int TitleRowTwips = 50;
// The width the group price column takes, in 1/256 of a character.
constexpr int LineTotalWidth = 4000;
// A height limit far above the usual need, so that with a width of one page it is the width that
// sets the print scale.
constexpr int MaxPagesTall = 5000;

// Article form columns (from 0).
enum Column : lxw_col_t {
    // libxlsxwriter counts columns from 0 and the template's sheets count from 1, hence the "+ 1"
    // wherever a column goes to a sheet::Sheet. The groups form uses the same letters for other
    // contents: its price is in D, where the article form has the quantity.
    ColA,
    ColB,
    ColC,
    ColD,
    ColE,
    ColF,
    ColG,
    ColH,
    ColI,
    ColJ,
    ColK,
    ColL,
    ColM,
    ColN,
    ColO,
    ColP,
    ColQ,
    ColR,
    ColS,
    ColT,
    ColU,
    ColV,
    ColW,
    ColX, // the numeric fields of an extended base, to CE
    // One past the last column that extended fields may fill; WriteExtendedValues stops before it.
    ColumnCount = ColX + transfer::LastExtendedNumberField - transfer::FirstExtendedNumberField + 1
};
// The last column of the article form's frame: CJ.
constexpr lxw_col_t FramedLastColumn = 87;

// A stored row with its raw flags. The flags are padded to 20 characters, which makes a null field
// look like a blank one, so the null is remembered separately.
struct CompositionRow {
    transfer::GroupRow row;
    QString flags;
    bool flagsNull = true;
};

// The returned bytes live until the end of the full expression, long enough for the library call
// they are passed to; a pointer kept beyond it would dangle.
QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

QString Footer()
{
    return QStringLiteral("&L%1%2%3")
        .arg(QStringLiteral("Zeraderu Z6"), QString(FooterBlanks, QLatin1Char(' ')),
             QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm")));
}

QString SheetReference(const QString& name)
{
    // Formulas need a quoted sheet name with its apostrophes doubled: L'heure becomes 'L''heure'.
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Column `from` of the template's rows into column `to`, with its width.
void CopyColumn(sheet::Sheet& form, int from, int to)
{
    for (int row = 1; row <= form.lastRow(); ++row) {
        form.setValue(row, to, form.value(row, from));
        form.setFormat(sheet::Range::cell(row, to), form.format(row, from));
    }
    form.setColWidth(to, to, form.colWidthSetting(from));
}

// Inserts a column at `at` holding a copy of column `from` (counted after the insertion).
void InsertCopiedColumn(sheet::Sheet& form, int at, int from)
{
    // A source column at or right of `at` moves by the insertion, so its number must be the new
    // one: inserting at 4 from 9 copies what was column 8.
    form.insertCols(at, 1);
    CopyColumn(form, from, at);
}

void WidenColumns(sheet::Sheet& form, int first, int last, int model)
{
    form.setColWidth(first, last, int(std::lround(form.colWidthSetting(model) * 1.2)));
}

// The template's first sheet laid out as the article form's columns: the group-loop
// columns, then the three computed ones (H, K, N); row 1 is emptied, 50 twips high.
void PrepareArticleForm(sheet::Sheet& form)
{
    // The steps depend on one another, because each insertion moves the columns to its right.
    // Template rows 2 and 4 go: after the first deletion the old row 4 has become row 3.
    CopyColumn(form, ColD + 1, ColJ + 1);
    form.deleteRows(2, 1);
    form.deleteRows(3, 1);
    InsertCopiedColumn(form, ColD + 1, ColI + 1);
    // These letters are positions before the three computed columns are inserted. The columns
    // filled here as O and P are pushed right three times and end as R and S, the base name and
    // the directory.
    form.insertCols(ColO + 1, 2);
    CopyColumn(form, ColJ + 1, ColP + 1);
    CopyColumn(form, ColM + 1, ColO + 1);
    form.clear({1, 1, 1, sheet::MaxCols});
    form.setRowHeight(1, 1, TitleRowTwips);
    // the computed columns
    InsertCopiedColumn(form, ColH + 1, ColE + 1);
    // Inserted from left to right, so that H, K and N are final positions; in the other order the
    // later insertions would push the earlier ones along.
    InsertCopiedColumn(form, ColK + 1, ColJ + 1);
    WidenColumns(form, ColJ + 1, ColK + 1, ColJ + 1);
    InsertCopiedColumn(form, ColN + 1, ColM + 1);
    WidenColumns(form, ColM + 1, ColN + 1, ColM + 1);
    // M takes the forced price of an article and the price of a group; it is in the file but not
    // shown.
    form.setColHidden(ColM + 1, ColM + 1, true);
    form.setColWidthChars256(ColN + 1, ColN + 1, LineTotalWidth);
    form.setFrozen(ArticleHeadingRows, 1);
    form.setSelection(sheet::Range::cell(ArticleHeadingRows + 1, 1));
    // the template hides its row 3 (the headings row 2 takes) from its other export
    form.setRowHidden(ArticleHeadingRows, ArticleHeadingRows, false);
}

bool IsDefaultText(const QString& value)
{
    // A group name or reference equal to either text, whatever its case, is exported as blank.
    const QString upper = value.toUpper();
    return upper == Text(5041).toUpper() || upper == Text(5040).toUpper();
}

bool IsSubGroupRow(const QString& file)
{
    return ExportedBaseName(file).endsWith(QLatin1String(transfer::SubGroupFileTag), Qt::CaseInsensitive);
}

// The composition rows of a group: orders 1, 2, 3 ... up to the first missing one.
std::vector<CompositionRow> ReadComposition(const dao::Database& base, int index)
{
    std::vector<CompositionRow> rows;
    // The rows collected before a database error are kept, and the export goes on with them.
    dao::ErrorNumberOf([&] {
        dao::RowReader reader = base.ReadRows(
            QStringLiteral("SELECT ArticleOrder, ArticleDescription, ArticleReference, ArticleFamilly, "
                           "ArticleSupplier, ArticleUserField, ArticleQuantity, ArticlePath, ArticleDatabase, "
                           "ArticleFutureUse FROM ArticlesInGroup WHERE AuxGroupIndex = ? ORDER BY ArticleOrder"),
            {index});
        while (reader.Next() && int(rows.size()) < MaxExportedRows) {
            // Orders 1, 2, 4 give two rows, and a repeated order ends the list as well: 1, 2, 2
            // also gives two.
            if (reader.Value(0).toInt() != int(rows.size()) + 1)
                break;
            CompositionRow r;
            r.row.description = reader.Value(1).toString();
            r.row.reference = reader.Value(2).toString();
            r.row.family = reader.Value(3).toString();
            r.row.supplier = reader.Value(4).toString();
            r.row.userField = reader.Value(5).toString();
            r.row.quantity = reader.Value(6).toDouble();
            r.row.directory = reader.Value(7).toInt();
            r.row.file = reader.Value(8).toString();
            const QVariant flags = reader.Value(9);
            r.flagsNull = flags.isNull();
            // Padding guarantees a first character, which WriteStoredRow reads without checking
            // the length.
            r.flags = flags.toString().leftJustified(20, QLatin1Char(' '));
            // A sub-group row's flags are not read for labour, so its GroupRow keeps the labour
            // values it was created with.
            if (!IsSubGroupRow(r.row.file))
                transfer::ReadRowFlags(r.flagsNull ? QString() : r.flags, r.row);
            rows.push_back(std::move(r));
        }
    });
    return rows;
}

// One export run over one libxlsxwriter workbook.
class ExportWriter {
public:
    // Keeps references to the run and the template and the bare workbook pointer, so the three
    // must outlive the writing. The template is changed on the way: columns and rows are inserted,
    // headings and page setup set.
    ExportWriter(const GroupExportRun& run, sheet::Workbook& form, lxw_workbook* book)
        : run_(run), form_(form), book_(book), formWriter_(form, book)
    {
    }

    void Write(const dao::Database& base)
    {
        if (run_.form == ExportForm::Articles)
            WriteArticleForm(base);
        else
            WriteGroupsForm(base);
    }
    // The cells written with an error result (see sheet::TypeErrorResults).
    sheet::ErrorResultCells ErrorResults() const
    {
        // Joins the cells noted while copying template sheets with those noted by Formula, so it
        // is complete only after Write.
        sheet::ErrorResultCells cells = formWriter_.errorResults();
        for (const auto& [ws, refs] : errorResults_)
            cells[ws].insert(refs.begin(), refs.end());
        return cells;
    }

private:
    // The format of a cell written with `look`: framed in the article form, the file's default in the other.
    lxw_format* Format(int row, lxw_col_t col, CellLook look)
    {
        return frame_ ? frame_->Cell(row, col, look) : nullptr;
    }
    void String(lxw_worksheet* ws, int row, lxw_col_t col, const QString& text, CellLook look = CellLook::Plain)
    {
        // An empty text still needs a blank cell when there is a format, or the frame would have a
        // hole there; without a format nothing is written.
        lxw_format* format = Format(row, col, look);
        if (!text.isEmpty())
            worksheet_write_string(ws, lxw_row_t(row - 1), col, Utf8(text).constData(), format);
        else if (format)
            worksheet_write_blank(ws, lxw_row_t(row - 1), col, format);
    }
    void Number(lxw_worksheet* ws, int row, lxw_col_t col, double value, CellLook look = CellLook::Plain)
    {
        // Rows are counted from 1 as in the sheet and its formulas, and reduced by one only at the
        // library call.
        worksheet_write_number(ws, lxw_row_t(row - 1), col, value, Format(row, col, look));
    }
    // The formula with its value, for the programs that show a file as it was written.
    void Formula(lxw_worksheet* ws, int row, lxw_col_t col, const QString& formula, const sheet::Value& value,
                 CellLook look = CellLook::Plain)
    {
        lxw_format* format = Format(row, col, look);
        const QByteArray text = Utf8(formula);
        // libxlsxwriter can store a formula's result as a number or a string, not as an error. The
        // error's text is therefore written as a string and the cell noted, for WriteGroupExport
        // to correct in the finished file.
        if (value.isError()) {
            sheet::NoteErrorResult(errorResults_, ws, lxw_row_t(row - 1), col);
            worksheet_write_formula_str(ws, lxw_row_t(row - 1), col, text.constData(), format,
                                        Utf8(sheet::ErrorText(value.asError())).constData());
        } else
            worksheet_write_formula_num(ws, lxw_row_t(row - 1), col, text.constData(), format, value.asNumber());
    }

    void Advance(std::size_t done)
    {
        // Without groups the division below would be by zero.
        if (!run_.progress || run_.groups.empty())
            return;
        // With 300 groups the first two give 0 and the third 1; the callback runs only when the
        // whole percentage changes.
        const int percent = int(done * 100 / run_.groups.size());
        if (percent != percent_) {
            percent_ = percent;
            run_.progress(percent);
        }
    }

    // The template's sheet as a sheet of the file, under its own name.
    lxw_worksheet* AddSheet(const sheet::Sheet& form)
    {
        lxw_worksheet* ws = workbook_add_worksheet(book_, Utf8(form.name()).constData());
        // The library refuses a name that is invalid or already used; with a null name it chooses
        // one itself.
        return ws ? ws : workbook_add_worksheet(book_, nullptr);
    }

    void SetHeaderAndFooter(sheet::Sheet& form) const
    {
        // Changes only the template's page setup; the output gets it from the settings call that
        // follows, so this must come first.
        form.pageSetup().header = QStringLiteral("&C") + QFileInfo(run_.basePath).fileName();
        form.pageSetup().footer = Footer();
    }

    // The groups form: sheet 1 the rows from row 5 between the template's heading rows and the
    // rows it holds below row 5; sheet 2 the families tree from row 6.
    void WriteGroupsForm(const dao::Database& base)
    {
        sheet::Sheet& form = form_.sheet(1);
        form.setText(1, ColB + 1, Text(6396));
        lxw_worksheet* ws = AddSheet(form);
        formWriter_.layout(form, ws);
        // The heading rows 1 to 4 have to be out before the data, as rows already passed cannot be
        // written later.
        formWriter_.rows(form, ws, 1, GroupsFirstRow - 1);
        int row = GroupsFirstRow;
        for (std::size_t g = 0; g < run_.groups.size(); ++g) {
            const GroupRecord& group = run_.groups[g];
            const std::vector<CompositionRow> rows = ReadComposition(base, group.index);
            WriteGroupCells(ws, row, group, ColD);
            // The first composition row shares the line of its group: the group fills A to D, the
            // component columns from E on.
            for (std::size_t n = 0; n < rows.size(); ++n)
                WriteStoredRow(ws, row + int(n), rows[n]);
            // A group without components still takes its own line. Groups of 3, 0 and 2 rows start
            // at rows 5, 8 and 9, and the next free row is 11.
            row += std::max<int>(1, int(rows.size()));
            Advance(g + 1);
        }
        const int written = row - GroupsFirstRow;
        // Once data is written it replaces the template's row 5, so copying resumes at row 6; with
        // no groups row 5 is kept. The count written is passed so that the remaining rows follow
        // the data.
        formWriter_.rows(form, ws, written > 0 ? GroupsFirstRow + 1 : GroupsFirstRow, form.lastRow(), written);
        SetHeaderAndFooter(form);
        formWriter_.settings(form, ws);
        if (form_.sheetCount() >= 2)
            WriteFamilies(base, form_.sheet(2));
        worksheet_activate(ws);
    }

    void WriteFamilies(const dao::Database& base, sheet::Sheet& families)
    {
        dao::ErrorNumberOf([&] {
            dao::RowReader read = base.ReadRows(
                QStringLiteral("SELECT GroupName, GroupReference FROM TreeGroupsTable LIMIT ?"), {MaxFamilies});
            for (int r = FamiliesFirstRow; read.Next(); ++r) {
                // Inserting below before filling keeps an empty line ready for the next family and
                // pushes the rest of the template down instead of overwriting it.
                families.insertRows(r + 1, 1);
                families.setText(r, ColA + 1, read.Value(0).toString());
                families.setText(r, ColB + 1, read.Value(1).toString());
            }
        });
        // This sheet is completed in memory and copied afterwards in one go, unlike the first one.
        formWriter_.sheet(families, AddSheet(families));
    }

    // The group's own data; the article form's header row is bold.
    void WriteGroupCells(lxw_worksheet* ws, int row, const GroupRecord& group, lxw_col_t priceColumn)
    {
        // The price column tells the two forms apart: only the article form passes M.
        const CellLook look = priceColumn == ColM ? CellLook::Bold : CellLook::Plain;
        String(ws, row, ColA, IsDefaultText(group.name) ? QString() : group.name, look);
        String(ws, row, ColB, IsDefaultText(group.reference) ? QString() : group.reference, look);
        String(ws, row, ColC, group.unit, look);
        // A group whose unit equals text 5033 gets no price at all, not a zero.
        if (group.unit != Text(5033))
            Number(ws, row, priceColumn, group.price, look);
    }

    void WriteStoredRow(lxw_worksheet* ws, int row, const CompositionRow& r)
    {
        String(ws, row, ColE, r.row.reference);
        Number(ws, row, ColF, r.row.quantity);
        const QString file = ExportedBaseName(r.row.file);
        String(ws, row, ColG, file);
        Number(ws, row, ColH, r.row.directory);
        // Flags containing a bar, and rows of sub-groups, leave I, J and K empty.
        const bool piped = r.flags.contains(QLatin1Char('|'));
        if (!piped && !IsSubGroupRow(r.row.file)) {
            // Null flags give the null character, which matches neither letter, so the row is
            // exported as ARTICLE.
            const QChar letter = r.flagsNull ? QChar() : r.flags.at(0).toUpper();
            String(ws, row, ColI,
                   letter == u'N'   ? QStringLiteral("NO")
                   : letter == u'X' ? QStringLiteral("GROUP")
                                    : QStringLiteral("ARTICLE"));
            Number(ws, row, ColJ, r.row.ownTime);
            Number(ws, row, ColK, r.row.ownKind);
        }
        String(ws, row, ColM, r.row.description);
        String(ws, row, ColN, r.row.family);
        String(ws, row, ColO, r.row.supplier);
        String(ws, row, ColP, r.row.userField);
    }

    // The article form: the bill on sheet 1 (the template's first sheet), the labour rates on
    // sheet 2, the currencies on sheet 3.
    void WriteArticleForm(const dao::Database& base)
    {
        sheet::Sheet& form = form_.sheet(1);
        PrepareArticleForm(form);
        // In column order from A to S. The empty entry is the hidden column M, which keeps
        // whatever heading the template has.
        const QString headings[] = {Text(2077),
                                    Text(5718),
                                    Text(6605),
                                    Text(5558),
                                    Text(5482),
                                    Text(5756),
                                    Text(4761),
                                    Text(6316),
                                    Text(6463),
                                    Text(6277),
                                    Text(6316) + QStringLiteral(" (") + Text(7357) + QLatin1Char(')'),
                                    Text(6466),
                                    QString(),
                                    Text(6316) + QStringLiteral(" (") + run_.rates.masterCurrency + QLatin1Char(')'),
                                    Text(2768),
                                    Text(2756),
                                    Text(1456),
                                    Text(1230),
                                    Text(1521)};
        for (int col = 0; col < int(std::size(headings)); ++col)
            if (!headings[col].isEmpty())
                form.setText(ArticleHeadingRows, col + 1, headings[col]);
        // Must run before the labour and currency sheets are fetched, since the amounts and the
        // formulas' sheet names are taken from them.
        MakeRateSheets(form_, run_.rates);
        // Added before the two rate sheets so that the bill is the first sheet of the file,
        // although its rows are written after theirs.
        lxw_worksheet* ws = AddSheet(form);
        const sheet::Sheet& labour = form_.sheet(LabourSheet);
        const sheet::Sheet& currencies = form_.sheet(CurrencySheet);
        WriteLabourSheet(labour, formWriter_, AddSheet(labour));
        formWriter_.sheet(currencies, AddSheet(currencies));
        labourSheet_ = SheetReference(labour.name());
        currencySheet_ = SheetReference(currencies.name());
        const ExportAmounts amounts(labour, currencies);
        // Points to a local object, so it is cleared again before this method returns.
        amounts_ = &amounts;
        formWriter_.layout(form, ws);
        // Row 2 is the frame's top edge, and its bottom one when no group follows.
        const int noEdge = -1;
        const int thin = int(sheet::LineStyle::Thin);
        form.setBorders({ArticleHeadingRows, ColA + 1, ArticleHeadingRows, FramedLastColumn + 1},
                        {.left = thin,
                         .right = thin,
                         .top = thin,
                         .bottom = run_.groups.empty() ? thin : noEdge,
                         .insideVertical = thin});
        formWriter_.rows(form, ws, 1, ArticleHeadingRows);
        // From here on the cell helpers take their formats from the frame; the headings above were
        // already written with the template's own.
        frame_.emplace(book_, ws, ArticleHeadingRows + 1, FramedLastColumn);

        transfer::GroupRunBases bases; // the article bases stay open for the whole export
        // The finder reports its problem numbers through the first callback; LookupFailure turns
        // the last one into the text of the row.
        transfer::GroupArticleFinder finder(
            bases.Articles(), {}, true, QString(), [this](int problem) { problem_ = problem; },
            [](const QString&) { return false; });
        finder.ReadForExport();
        int header = 3;
        int lastTotal = 2;
        for (std::size_t g = 0; g < run_.groups.size(); ++g) {
            const GroupRecord& group = run_.groups[g];
            const std::vector<CompositionRow> rows = ReadComposition(base, group.index);
            // A group with two rows and its header in row 3 has articles in rows 4 and 5 and its
            // total in row 6; the next header is in row 7. With no rows, a header in 7 has its
            // total in 8 and the next header is in 10, leaving row 9 empty.
            const int total = header + 1 + int(rows.size());
            // The frame must know its last row before that row is written, because the bottom edge
            // is part of the cells' formats and a written row cannot be changed.
            if (g + 1 == run_.groups.size())
                frame_->SetLastRow(total);
            WriteGroupCells(ws, header, group, ColM);
            // The header row gets the K and N formulas too, with zero time and quantity and no
            // supply amount.
            WriteAmountFormulas(ws, header, std::nullopt, 0, 0, 0, CellLook::Bold);
            for (std::size_t n = 0; n < rows.size(); ++n)
                WriteArticleRow(ws, header + 1 + int(n), rows[n], finder);
            // The sum starts right after the previous total, so it takes in the group's header row
            // and, after an empty group, the blank row before it: SUM(H3:H5) for a first group of
            // two rows.
            WriteTotalRow(ws, total, lastTotal + 1);
            lastTotal = total;
            header += std::max<int>(1, int(rows.size())) + 2;
            Advance(g + 1);
        }
        // Finish needs the frame still in place; afterwards the reset returns the cell helpers to
        // the default format.
        frame_->Finish();
        frame_.reset();
        // Without groups the area is the heading row alone. It ends at column S in either case, so
        // lookup messages in T and the extended values are not printed.
        const int printLast = std::max(run_.groups.empty() ? header - 1 : lastTotal, ArticleHeadingRows);
        sheet::PageSetup& page = form.pageSetup();
        page.printArea = {ArticleHeadingRows, ColA + 1, printLast, ColS + 1};
        page.titleRow1 = 1;
        page.titleRow2 = ArticleHeadingRows;
        page.titleCol1 = page.titleCol2 = 0;
        page.fitToPages = true;
        page.fitWidth = 1;
        page.fitHeight = MaxPagesTall;
        page.marginLeft = page.marginRight = 0.4;
        page.marginTop = page.marginBottom = 0.7;
        page.marginHeader = 0.5;
        SetHeaderAndFooter(form);
        formWriter_.settings(form, ws);
        // Zero amounts, such as those of the header rows, remain in the cells but appear blank.
        worksheet_hide_zero(ws);
        worksheet_activate(ws);
        amounts_ = nullptr;
    }

    // H (when the row has a supply amount), K and N of row k, with their values counted in the totals.
    void WriteAmountFormulas(lxw_worksheet* ws, int k, const std::optional<sheet::Value>& supply, double time,
                             double quantity, int kind, CellLook look = CellLook::Plain)
    {
        const QString r = QString::number(k);
        if (supply) {
            // Price less discount, times quantity, times the rate found for the currency: 10 at 5
            // % discount, quantity 3 and rate 2 give 57. The last argument 0 asks for an exact
            // match of the code.
            Formula(ws, k, ColH,
                    QStringLiteral("(E%1*(1-F%1/100))*D%1*VLOOKUP(G%1,%2!$A$4:$B$103,2,0)").arg(r, currencySheet_),
                    *supply);
            sums_[0].Add(*supply);
        }
        const sheet::Value labour = amounts_->Labour(time, quantity, kind);
        // Without a supply amount an empty value takes the place of H, as the blank cell does in
        // the formula.
        const sheet::Value total = amounts_->LineTotal(labour, kind, supply.value_or(sheet::Value()));
        // In a formula + binds tighter than &, so L + 4 is worked out first: kind 0 reads C4 and
        // kind 2 reads C6. A blank L counts as 0.
        Formula(ws, k, ColK, QStringLiteral("J%1*D%1*INDIRECT(\"%2!C\"&L%1+4)").arg(r, labourSheet_), labour, look);
        Formula(ws, k, ColN, QStringLiteral("K%1*INDIRECT(\"%2!B\"&L%1+4)+H%1").arg(r, labourSheet_), total, look);
        // The sums collect the same values the cells receive, so the stored result of the total
        // row agrees with the rows above it.
        sums_[1].Add(labour);
        sums_[2].Add(total);
    }

    void WriteTotalRow(lxw_worksheet* ws, int k, int first)
    {
        for (lxw_col_t col = ColB; col < ColX; ++col)
            if (col != ColH && col != ColK && col != ColN)
                worksheet_write_blank(ws, lxw_row_t(k - 1), col, Format(k, col, CellLook::Total));
        String(ws, k, ColA, Text(6328) + QStringLiteral(" >"), CellLook::TotalLabel);
        const std::pair<lxw_col_t, QChar> columns[] = {{ColH, u'H'}, {ColK, u'K'}, {ColN, u'N'}};
        // Nothing else here restarts the sums, so Take has to be called once per group to keep one
        // group's amounts out of the next total.
        for (std::size_t i = 0; i < std::size(columns); ++i)
            Formula(ws, k, columns[i].first,
                    QStringLiteral("SUM(%1%2:%1%3)").arg(columns[i].second).arg(first).arg(k - 1), sums_[i].Take(),
                    CellLook::Total);
    }

    void WriteArticleRow(lxw_worksheet* ws, int k, const CompositionRow& r, transfer::GroupArticleFinder& finder)
    {
        const transfer::GroupRow& row = r.row;
        String(ws, k, ColA, row.description);
        String(ws, k, ColB, row.reference);
        Number(ws, k, ColD, row.quantity);
        String(ws, k, ColO, row.family);
        String(ws, k, ColP, row.supplier);
        String(ws, k, ColQ, row.userField);
        String(ws, k, ColR, ExportedBaseName(row.file));
        Number(ws, k, ColS, row.directory);
        // The row's own labour applies even when the article is not found; labour taken from the
        // article stays 0 in that case.
        double time = row.labour == transfer::GroupRow::Labour::Own ? row.ownTime : 0;
        int kind = row.labour == transfer::GroupRow::Labour::Own ? row.ownKind : 0;
        QString currency;
        double price = 0;
        double discount = 0;
        // Rows whose file is not a .TRB base are exported from the stored composition alone, with
        // no supply amount and no message.
        if (row.file.trimmed().endsWith(QLatin1String(".TRB"), Qt::CaseInsensitive)) {
            transfer::TransferArticle article;
            QString fileName;
            // Cleared before the lookup so that a number left by an earlier row cannot explain
            // this one's failure.
            problem_ = 0;
            const transfer::RowLookup found = finder.Find(
                {row.description, row.reference, row.family, row.supplier, row.userField, row.directory, row.file},
                article, fileName);
            if (found == transfer::RowLookup::Found) {
                String(ws, k, ColC, article.unit);
                price = article.unitPrice;
                Number(ws, k, ColE, price);
                // F stays empty when the discount is missing, and the amount is computed with a
                // discount of 0.
                if (!finder.DiscountMissing()) {
                    discount = article.discount;
                    Number(ws, k, ColF, discount);
                }
                currency = article.currency.trimmed();
                // A currency of one or two characters is replaced by the master currency. An empty
                // one stays empty, and the row then has no supply amount.
                if (currency.size() == 1 || currency.size() == 2)
                    currency = run_.rates.masterCurrency;
                String(ws, k, ColG, currency);
                Number(ws, k, ColI, article.supplyKind);
                if (row.labour == transfer::GroupRow::Labour::FromArticle) {
                    time = article.workTime;
                    kind = article.labourKind;
                }
                // A forced price of -1 is written as 0; an article without forced price leaves M
                // empty.
                if (finder.HasForcedPrice())
                    Number(ws, k, ColM, article.forcedPrice == -1 ? 0 : article.forcedPrice);
                String(ws, k, ColW, article.comment);
                if (const auto extended = finder.ExtendedArticleValues())
                    WriteExtendedValues(ws, k, *extended);
            } else {
                // The reason goes into T of the row itself, and the export carries on with the
                // next row.
                String(ws, k, ColT, LookupFailure(row, fileName));
            }
        }
        Number(ws, k, ColJ, time);
        Number(ws, k, ColL, kind);
        // An empty currency, from an article without one or from a row not found, leaves H without
        // a formula, so N shows labour alone.
        WriteAmountFormulas(ws, k,
                            currency.isEmpty()
                                ? std::nullopt
                                : std::optional(amounts_->Supply(price, discount, row.quantity, currency)),
                            time, row.quantity, kind);
    }

    // The coefficients and the numeric fields of an article of an extended base.
    void WriteExtendedValues(lxw_worksheet* ws, int k, const transfer::GroupArticleFinder::ExtendedValues& values)
    {
        const auto number = [&](lxw_col_t col, const QVariant& value) {
            // Null fields leave their cells empty, which keeps them apart from a stored zero.
            if (value.isValid() && !value.isNull())
                Number(ws, k, col, value.toDouble());
        };
        number(ColU, values.coeffMT);
        number(ColV, values.coeffWF);
        // Bounded by the fields present and by the last column set aside for them, whichever comes
        // first.
        for (std::size_t i = 0; i < values.fields.size() && ColX + i < ColumnCount; ++i)
            number(lxw_col_t(ColX + i), values.fields[i]);
    }

    QString LookupFailure(const transfer::GroupRow& row, const QString& fileName) const
    {
        // A number reported by the finder decides first; the disk is examined only when neither of
        // these two was given.
        if (problem_ == 3784)
            return QStringLiteral("Database was empty");
        if (problem_ == 1048)
            return QStringLiteral("Article does not exist");
        // A directory number outside 1 to 10 is looked up as directory 1.
        const int directory = row.directory >= 1 && row.directory <= 10 ? row.directory : 1;
        const QString folder = QDir::fromNativeSeparators(startup::G().DatabaseDirectories[std::size_t(directory)]);
        const QString path = QDir(folder).filePath(fileName);
        // If the file is found either way, the base exists and the failure must have been in
        // opening it.
        return startup::GetFirstMatchingFile(path).isEmpty() && !QFileInfo::exists(path)
                   ? QStringLiteral("Database does not exist")
                   : QStringLiteral("Cannot open database");
    }

    const GroupExportRun& run_;
    sheet::Workbook& form_;
    lxw_workbook* book_;
    sheet::XlsxSheetWriter formWriter_;
    std::optional<FramedRows> frame_; // while the article form's rows are written
    QString labourSheet_;
    QString currencySheet_;
    const ExportAmounts* amounts_ = nullptr; // while the article form is written
    std::array<ExportColumnSum, 3> sums_;    // H, K and N of the group being written
    int problem_ = 0;
    // Begins at -1 so that a first value of 0 per cent is reported too.
    int percent_ = -1;
    sheet::ErrorResultCells errorResults_; // the cells of the article rows written with an error result
};

} // namespace

QString ExportedBaseName(const QString& file)
{
    // Blanks around the stored name are trimmed before the ending is tested, and .TRB is removed
    // whatever its case.
    QString name = transfer::GroupComponentBaseName(file.trimmed());
    if (name.endsWith(QLatin1String(".TRB"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

ExportRates ActiveEstimateRates()
{
    ExportRates rates;
    const startup::Globals& g = startup::G();
    const int slot = g.CurrentQuotationID;
    // With no usable estimate the rates go back as constructed, and the slot is checked before it
    // is used as an index.
    if (startup::GetWhereAmIString() == QLatin1String("X") || slot < 0 || slot >= g.Estimates.slotCount())
        return rates;
    const auto s = std::size_t(slot);
    rates.fromEstimate = true;
    for (std::size_t i = 0; i < std::size_t(ExportKindCount); ++i) {
        rates.currencyCodes[i] = g.Estimates.CurrencyCodes[s][i].text();
        rates.currencyRates[i] = g.Estimates.CurrencyRates[s][i];
        rates.labourNames[i] = g.Estimates.HoursRateNames[s][i];
        rates.hourlyValues[i] = g.Estimates.HoursRateBaseValues[s][i];
        rates.hoursPerUnit[i] = g.Estimates.HoursRateUnitsPerHour[s][i];
    }
    // The first currency of the estimate is the master; if its code is blank, the initial master
    // currency of ExportRates remains.
    const QString master = rates.currencyCodes[0].trimmed().toUpper();
    if (!master.isEmpty())
        rates.masterCurrency = master;
    return rates;
}

QString ExportTemplateName(ExportForm form)
{
    return form == ExportForm::Articles ? excel::ArticlesTemplateName : GroupsTemplateName;
}

std::unique_ptr<sheet::Workbook> ReadExportTemplate(ExportForm form)
{
    auto book = std::make_unique<sheet::Workbook>();
    // A template that cannot be read gives null, which WriteGroupExport reports by returning the
    // template's file name.
    try {
        book->read(startup::G().ProgramFolder + ExportTemplateName(form));
    } catch (const sheet::Error&) {
        return nullptr;
    }
    return book;
}

QString GroupExportFile()
{
    return startup::G().TempFolder + QStringLiteral("XLHeadSh.xlsx");
}

QString WriteGroupExport(const GroupExportRun& run, const QString& target)
{
    std::unique_ptr<sheet::Workbook> read;
    // A workbook supplied by the caller is used directly and comes back changed; otherwise a fresh
    // template is read and owned by `read` until the function ends.
    sheet::Workbook* form = run.formBook;
    if (!form) {
        read = ReadExportTemplate(run.form);
        if (!read)
            return ExportTemplateName(run.form);
        form = read.get();
    }
    dao::Database base;
    dao::Error failure(0, QString());
    // Opened before the output is created, so a base that cannot be opened leaves the target file
    // untouched.
    if (dao::ErrorNumberOf([&] { base = startup::G().TheWorkspace.OpenDatabase(run.basePath, false, true); },
                           &failure) != 0)
        return failure.Description();
    // libxlsxwriter prints numbers through the C library, where the locale sets the decimal sign,
    // and a comma would spoil the file. This object therefore has to live until the workbook is
    // closed.
    const sheet::CNumbersOnThisThread numbers;
    // Kept in a named variable because the options hold a bare pointer to its bytes.
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // Rows go to a temporary file as soon as a later one begins, which keeps memory low for large
    // bases but forbids returning to an earlier row.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    const QByteArray name = QFile::encodeName(target);
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    if (!book) {
        dao::ErrorNumberOf([&] { base.Close(); });
        return QStringLiteral("no workbook");
    }
    // One read transaction keeps the bases' locks for the whole run.
    dao::Workspace& workspace = startup::G().TheWorkspace;
    // The commit below is made only if the transaction really began; if it did not, the export
    // runs without it.
    const bool reading = dao::ErrorNumberOf([&] { workspace.BeginTrans(); }) == 0;
    ExportWriter writer(run, *form, book);
    writer.Write(base);
    if (reading)
        dao::ErrorNumberOf([&] { workspace.CommitTrans(); });
    dao::ErrorNumberOf([&] { base.Close(); });
    // Closing assembles and saves the file and frees the workbook, so failures in writing to disk
    // show up here, and nothing may be written through `book` afterwards.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(error));
    // Works on the saved file and must therefore follow a successful close; it is skipped when no
    // cell had an error result.
    if (const sheet::ErrorResultCells cells = writer.ErrorResults();
        !cells.empty() && !sheet::TypeErrorResults(target, cells))
        return QStringLiteral("error results");
    return QString();
}

} // namespace groups
