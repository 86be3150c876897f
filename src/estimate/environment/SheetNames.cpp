/*
 * Keeps the names, fixed labels, tabs and locks of the environment workbook's sheets.
 * AssignSheetNamesIn runs the sequence: imposed names first, then the labels and a formula that
 * quote those names, and last the tab bar, which copies them. SheetReference and CostPriceFormula
 * turn the current names into formula text. The lock tests read one string of 67 positions, where
 * a blank means free, while IsEnvironSelectionProtected goes by the page layout and price mode
 * alone. Most writes to the workbook are guarded one by one, so a failure skips a step and the
 * rest goes on.
 */
#include "estimate/environment/SheetNames.h"

#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QRegularExpression>
#include <QTabBar>

#include <algorithm>

namespace environment {

namespace {

using startup::Text;

// Runs a step whose failure only skips it.
template <typename F> void IgnoringErrors(F&& step)
{
    // Swallows only what derives from std::exception; anything else still reaches the caller.
    try {
        step();
    } catch (const std::exception&) {
    }
}

QString ImposedName(int number)
{
    switch (number) {
    case LabourSheet: return Text(5304);
    case SupplySheet: return Text(2954);
    case SupplierSheet: return Text(2761);
    case FamilySheet: return Text(2774);
    case CurrencySheet: return Text(4769);
    default:
        // Reserved sheets are numbered from 01: sheet 10 gets 01 and sheet 19 gets 10.
        if (number >= FirstReservedSheet && number <= LastReservedSheet)
            return Text(2968) + QLatin1Char(' ') + QStringLiteral("%1").arg(number - 9, 2, 10, QLatin1Char('0'));
        // Empty means that no name is imposed, as for sheets 7 and 9; AssignLockedNames then
        // leaves the sheet's name alone.
        return {};
    }
}

void Label(sheet::Workbook& book, int number, int row, int col, int entry)
{
    // Each label has its own guard, so one refused cell does not cost the page its other labels.
    IgnoringErrors([&] { book.sheet(number).setText(row, col, Text(entry)); });
}

// Row 3 of a page: entries by column, 0 leaves the column alone.
void Headings(sheet::Workbook& book, int number, std::initializer_list<int> entries)
{
    int col = 0;
    for (int entry : entries) {
        // Counts before the test for 0, so a skipped entry still takes up its column: {4881, 4761,
        // 4799, 0, 5798} writes A, B, C and E and leaves D as it is.
        ++col;
        if (entry != 0)
            Label(book, number, 3, col, entry);
    }
}

// The 99 hour columns D..CX of sheets 6 and 7.
void HourColumnHeadings(sheet::Workbook& book, int number)
{
    // One guard covers the whole loop: a failure leaves the remaining columns unwritten. Column 4
    // is numbered 01 and column 102 is numbered 99.
    IgnoringErrors([&] {
        sheet::Sheet& s = book.sheet(number);
        for (int col = 4; col <= 102; ++col)
            s.setText(3, col,
                      Text(4905) + QLatin1Char(' ') + QStringLiteral("%1").arg(col - 3, 2, 10, QLatin1Char('0')));
    });
}

void WriteFixedLabels(sheet::Workbook& book, const estimatefile::EstimateOptions& options)
{
    // The last two entries take their place from the cells they describe: A6 for the roundings in
    // C6, E6 for the typed costs in H6.
    for (auto [row, col, entry] : {std::tuple{7, 1, 5458},
                                   {8, 1, 478},
                                   {10, 1, 1602},
                                   {11, 1, 511},
                                   {7, 5, 5456},
                                   {10, 5, 2198},
                                   {11, 5, 510},
                                   {RoundingsRow, RoundingsCol - 2, 8520},
                                   {TypedCostsRow, TypedCostsCol - 3, 8521}})
        Label(book, SummarySheet, row, col, entry);
    IgnoringErrors([&] {
        sheet::Sheet& s = book.sheet(SummarySheet);
        // Row 8 has two uses, so both branches write E8 and H8; otherwise a change of the option
        // would leave the other use's label or figure behind. The formula takes the names the two
        // pages bear now, which is why the imposed names must be assigned before.
        if (options.FourthEnvirWord & bits::RefreshHat) {
            s.setText(8, 5, Text(8143));
            // The hat's cost: the option columns' cost totals of the labour and supply pages.
            s.setFormula(8, 8,
                         SheetReference(book.sheet(LabourSheet).name()) + QStringLiteral("AG104+") +
                             SheetReference(book.sheet(SupplySheet).name()) + QStringLiteral("T104"));
        } else {
            s.setText(8, 5, Text(519));
            s.setText(8, 8, QString());
        }
    });

    Label(book, LabourSheet, 1, 1, 6483);
    // The 0 leaves column 9 alone, the column that IsEnvironSelectionProtected opens to the user;
    // on the supply page it is column 7.
    Headings(book, LabourSheet, {4881, 4450, 1843, 6269, 6266, 6609, 107, 111, 0, 3664, 5460});
    for (auto [row, entry] : {std::pair{104, 6328},
                              {106, 6271},
                              {108, 1841},
                              {110, 5462},
                              {112, 5755},
                              {113, 5990},
                              {114, 1953},
                              {115, 6053}})
        Label(book, LabourSheet, row, 2, entry);

    Label(book, SupplySheet, 1, 1, 6474);
    Headings(book, SupplySheet, {4881, 4449, 1839, 110, 1840, 4953, 0, 3664, 5460});
    for (auto [row, entry] :
         {std::pair{104, 6328}, {106, 1838}, {108, 5459}, {110, 5748}, {111, 5989}, {112, 1949}, {113, 5231}})
        Label(book, SupplySheet, row, 2, entry);

    Label(book, SupplierSheet, 1, 1, 4516);
    Headings(book, SupplierSheet, {4993, 4787, 1844, 1845, 5758, 4954});
    // Sheets 5 to 7 have their totals on row 255 and label them in column A, whereas sheets 3, 4
    // and 8 use row 104 and column B.
    for (auto [row, entry] : {std::pair{255, 6328}, {257, 1842}, {259, 5748}, {260, 5606}, {261, 1180}})
        Label(book, SupplierSheet, row, 1, entry);

    Label(book, FamilySheet, 1, 1, 4517);
    Headings(book, FamilySheet, {4981, 1845, 4906});
    HourColumnHeadings(book, FamilySheet);
    for (auto [row, entry] : {std::pair{255, 6328}, {256, 538}, {257, 5748}, {258, 5607}, {259, 1180}})
        Label(book, FamilySheet, row, 1, entry);

    Label(book, UserFieldSheet, 1, 1, 4505);
    Headings(book, UserFieldSheet, {4989, 1845, 4906});
    HourColumnHeadings(book, UserFieldSheet);
    for (auto [row, entry] : {std::pair{255, 6328}, {256, 538}, {257, 5748}, {258, 5605}, {259, 1180}})
        Label(book, UserFieldSheet, row, 1, entry);

    Label(book, CurrencySheet, 1, 1, 4524);
    Headings(book, CurrencySheet, {4881, 4761, 4799, 0, 5798});
    Label(book, CurrencySheet, 104, 2, 6328);

    Label(book, UserColumnSheet, 1, 1, 1643);
    Label(book, UserColumnSheet, 2, 1, 517);
    Headings(book, UserColumnSheet, {4879, 4969, 6640});
}

} // namespace

QString LockString67(const QString& locks)
{
    // Cuts or pads to exactly 67 characters, so that positions 1 to 67 can be read without a range
    // check even when the stored string is short or empty. A three-character string gains 64
    // blanks, which count as free.
    return locks.left(67).leftJustified(67, QLatin1Char(' '));
}

// The bits work in two senses: for sheets 1, 2, 8 and 9 a set bit hides the tab, for sheets 5 to 7
// and 20 to 37 a set bit shows it. Sheets 3 and 4 have no bit and always show; 10 to 19 never do.
bool SheetTabShown(const estimatefile::EstimateOptions& o, int n)
{
    if (n == FreeSheet || n == SummarySheet)
        return !(o.SecondEnvirWord & (n == FreeSheet ? 0x1 : 0x2));
    if (n == LabourSheet || n == SupplySheet)
        return true;
    if (n >= SupplierSheet && n <= UserFieldSheet)
        return o.EnvirWord & (1 << (n - SupplierSheet));
    if (n == CurrencySheet || n == UserColumnSheet)
        return !(o.SecondEnvirWord & (n == CurrencySheet ? 0x4 : 0x8));
    // Sheet 20 reads 0x20 and sheet 28 reads 0x2000; sheet 29 starts again at 0x1 in the next
    // word, up to 0x100 for sheet 37.
    if (n >= FirstFreeSheet && n <= 28)
        return o.SecondEnvirWord & (bits::FirstFreeSheetTab << (n - FirstFreeSheet));
    if (n >= 29 && n <= SheetCount)
        return o.ThirdEnvirWord & (1 << (n - 29));
    return false;
}

void AssignLockedNames(sheet::Workbook& book)
{
    // Also stops at the workbook's own count, so a workbook with fewer sheets is named as far as
    // it goes. A name that differs only in case is kept.
    for (int n = LabourSheet; n <= LastReservedSheet && n <= book.sheetCount(); ++n) {
        const QString wanted = ImposedName(n);
        if (!wanted.isEmpty() && book.sheet(n).name().compare(wanted, Qt::CaseInsensitive) != 0)
            IgnoringErrors([&] { book.renameSheet(n, wanted); });
    }
}

void AssignSheetNamesIn(sheet::Workbook& book, const estimatefile::EstimateOptions& options, QTabBar* tabs)
{
    // The current sheet and the repaint state are noted first and put back at the end, so that the
    // caller finds both as they were.
    const int current = book.currentSheet();
    const bool repaint = book.repaint();
    book.setRepaint(false);
    AssignLockedNames(book);
    // Called for its side effect: a nameless sheet 2 gets its default name. The result is not
    // needed.
    GetEnvironSheet2Name(book);
    // The labels reach up to sheet 9, so a shorter workbook gets none.
    if (book.sheetCount() >= UserColumnSheet)
        WriteFixedLabels(book, options);
    IgnoringErrors([&] { book.setCurrentSheet(current); });
    book.setRepaint(repaint);
    if (tabs)
        FillTheSheetBar(book, options, *tabs);
}

void FillTheSheetBar(sheet::Workbook& book, const estimatefile::EstimateOptions& options, QTabBar& tabs)
{
    tabs.hide();
    // Qt changes the current tab while tabs are removed and added. Without the blocker each change
    // would signal a sheet switch that nobody asked for; it lasts until the function returns.
    const QSignalBlocker quiet(&tabs);
    while (tabs.count() > 0)
        tabs.removeTab(0);
    const int n = std::min(book.sheetCount(), int(SheetCount));
    for (int number = 1; number <= n; ++number) {
        if (!SheetTabShown(options, number))
            continue;
        const int index = tabs.addTab(book.sheet(number).name());
        // Hidden sheets make tab index and sheet number differ, so the tab carries its number:
        // with sheet 1 hidden, tab 0 holds "A2". TabSheetNumber reads it back.
        tabs.setTabData(index, QStringLiteral("A%1").arg(number));
    }
    QFont bold = tabs.font();
    bold.setBold(true);
    tabs.setFont(bold);
    int current = std::min(book.currentSheet(), int(SheetCount));
    const auto tabOf = [&](int number) {
        for (int i = 0; i < tabs.count(); ++i)
            if (TabSheetNumber(tabs, i) == number)
                return i;
        return -1;
    };
    // When the current sheet has no tab, the book moves to the lowest-numbered sheet that has one,
    // so that bar and book agree.
    if (tabOf(current) < 0) {
        for (int number = 1; number <= n; ++number)
            if (tabOf(number) >= 0) {
                current = number;
                IgnoringErrors([&] { book.setCurrentSheet(number); });
                break;
            }
    }
    // Qt selects the first tab added by itself, so the selection may not be the book's current
    // sheet yet.
    const int selected = tabs.currentIndex() >= 0 ? TabSheetNumber(tabs, tabs.currentIndex()) : 0;
    if (selected != current) {
        if (const int tab = tabOf(current); tab >= 0)
            tabs.setCurrentIndex(tab);
        else if (selected > 0)
            IgnoringErrors([&] { book.setCurrentSheet(selected); });
    }
    tabs.show();
}

int TabSheetNumber(const QTabBar& tabs, int index)
{
    bool ok = false;
    // Drops the leading letter, so "A12" gives 12. A tab without such data, or an index out of
    // range, gives 0, which is no sheet's number.
    const int number = tabs.tabData(index).toString().mid(1).toInt(&ok);
    return ok ? number : 0;
}

void RemoveCharsInTabs(sheet::Workbook& book)
{
    for (int n = 1; n <= book.sheetCount(); ++n) {
        const QString read = book.sheet(n).name();
        // A sheet that bears text 1468 is given text 1460 instead, and that name then goes through
        // the same removal of quotes.
        QString name = read.compare(Text(1468), Qt::CaseInsensitive) == 0 ? Text(1460) : read;
        // Removes at most ten quote marks, apostrophes before double quotes, and trims after each.
        // A name with more keeps the rest, and one without quotes is not trimmed.
        for (int i = 0; i < 10; ++i) {
            qsizetype at = name.indexOf(QLatin1Char('\''));
            if (at < 0)
                at = name.indexOf(QLatin1Char('"'));
            if (at < 0)
                break;
            name = name.remove(at, 1).trimmed();
        }
        if (name != read)
            IgnoringErrors([&] { book.renameSheet(n, name); });
    }
}

QString GetEnvironSheet2Name(sheet::Workbook& book)
{
    if (book.sheetCount() < SummarySheet)
        return Text(1316);
    if (book.sheet(SummarySheet).name().isEmpty())
        IgnoringErrors([&] { book.renameSheet(SummarySheet, Text(1316)); });
    // Read again from the sheet, so a refused renaming returns the name it really bears, even an
    // empty one.
    return book.sheet(SummarySheet).name();
}

QString SheetReference(const QString& name)
{
    // Anything but unaccented letters, digits, underscores and dots, or a leading digit, calls for
    // quotes, inside which an apostrophe is doubled: Labour gives Labour! and Main d'oeuvre gives
    // 'Main d''oeuvre'!.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    if (plain.match(name).hasMatch())
        return name + QLatin1Char('!');
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("'!");
}

QString CostPriceFormula(const sheet::Workbook& book)
{
    // With pages named Labour and Supply this gives Labour!C104+Supply!C104+C6+H6. C6 and H6 carry
    // no sheet name, so the formula is meant for sheet 2 itself. Only the rows come from
    // constants; the letters C and H must be kept in step with RoundingsCol and TypedCostsCol.
    return QStringLiteral("%1C104+%2C104+C%3+H%4")
        .arg(SheetReference(book.sheet(LabourSheet).name()), SheetReference(book.sheet(SupplySheet).name()))
        .arg(RoundingsRow)
        .arg(TypedCostsRow);
}

bool IsThatSheetLocked(const sheet::Workbook& book, const estimatefile::EstimateOptions& options)
{
    if (!options.EnvironIsLocked)
        return false;
    const int n = book.currentSheet();
    // Position n of the string belongs to sheet n. The bounds come first because at() must not be
    // given an index outside the 67 characters.
    return n >= 1 && n <= 67 && LockString67(options.SharedLockEnvironString).at(n - 1) != QLatin1Char(' ');
}

bool IsEnvironCellSharedLocked(const sheet::Workbook& book, const estimatefile::EstimateOptions& options, bool quiet)
{
    if (!options.EnvironIsLocked)
        return false;
    const QString locks = LockString67(options.SharedLockEnvironString);
    const int n = book.currentSheet();
    const int col = book.sheet(n).activeCell().col;
    // Only in modes 1 and 2 can the two coefficient or rate columns stay open on a locked page.
    const bool coefficientMode = options.PVMode == Dispatch || options.PVMode == CoefficientPerKind;
    const auto free = [&](int position) { return locks.at(position - 1) == QLatin1Char(' '); };
    const auto refuse = [&](int entry) {
        if (!quiet)
            ui::MsgBox(Text(entry), ui::vbCritical, Text(844));
        return true;
    };
    switch (n) {
    case LabourSheet:
        // Position 3 locks the page, and a blank at 48 still opens columns 9 and 10. Positions 49
        // and 50 do the same for columns 7 and 8 of sheet 4 and columns 6 and 7 of sheet 8. Only
        // the active cell's column counts, not the rest of the selection.
        if (!free(3) && !((col == 9 || col == 10) && coefficientMode && free(48)))
            return refuse(3680);
        return false;
    case SupplySheet:
        if (!free(4) && !((col == 7 || col == 8) && coefficientMode && free(49)))
            return refuse(3679);
        return false;
    case CurrencySheet:
        if (!free(8) && !((col == 6 || col == 7) && coefficientMode && free(50)))
            return refuse(3677);
        return false;
    // Free sheets are refused without a message, whatever `quiet` says. Sheets 1, 2, 5 to 7 and 9
    // to 19 always pass here.
    default: return n >= FirstFreeSheet && n <= SheetCount && !free(n);
    }
}

bool IsEnvironSelectionProtected(const sheet::Workbook& book, qint16 priceMode)
{
    const sheet::Sheet& s = book.sheet(book.currentSheet());
    // Only the first area of a multiple selection is judged.
    const sheet::Range r = s.selection().areas.empty() ? sheet::Range{} : s.selection().areas.front();
    // A range may have been drawn from any corner, so its bounds are put in order before the
    // comparisons.
    const int row1 = std::min(r.row1, r.row2), row2 = std::max(r.row1, r.row2);
    const int col1 = std::min(r.col1, r.col2), col2 = std::max(r.col1, r.col2);
    if (row1 < 1 || col1 < 1)
        return true;
    const int n = book.currentSheet();
    if (n == FreeSheet || (n >= FirstFreeSheet && n <= SheetCount))
        return false;
    if (n == SummarySheet) {
        // The protected block is A6:H11. A selection clear of it is free, but one that merely
        // touches it, such as A4:A8, goes on to the C7 test and is refused.
        if (row2 <= 5 || row1 >= 12 || col1 >= 9)
            return false;
        const bool c7 = row1 == 7 && row2 == 7 && col1 == 3 && col2 == 3;
        // C7 must be selected alone, so C7:D7 is refused; in mode 2 C7 is protected as well.
        return !(c7 && priceMode != CoefficientPerKind);
    }
    if (n == LabourSheet || n == SupplySheet) {
        const int freeCol = n == LabourSheet ? 9 : 7;
        // The selection must lie wholly in the one free column, within rows 4 to 103. The price
        // mode plays no part here.
        return !(row1 >= FirstKindRow && row2 <= LastKindRow && col1 == freeCol && col2 == freeCol);
    }
    return true;
}

} // namespace environment
