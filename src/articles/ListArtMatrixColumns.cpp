// The article window's columns in edit mode: the columns the user hides with
// the column chooser, the names of an extended base's columns and its display
// flags.
#include "articles/ListArtMatrix.h"
#include "articles/ViewColumns.h"

#include "database/ArticleSideTables.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QApplication>

namespace articles {

using startup::Text;

namespace {

// The chooser's positions of the fixed columns: the column and the caption.
struct ChooserColumn {
    // Counted from 1 in the string of marks, so position 101 is the character at index 100.
    int position;
    int column;
    int caption;
};
// Positions do not follow the order of the sheet: 107 stands for column 9, while column 8 is at
// position 111. Always go through the table instead of computing the column.
constexpr ChooserColumn ChooserColumns[] = {
    {101, 2, 4441}, {102, 3, 5720},  {103, 4, 2768},  {104, 5, 1456},  {105, 6, 2756},
    {106, 7, 6605}, {107, 9, 4761},  {108, 10, 6463}, {109, 12, 6277}, {110, 13, 6466},
    {111, 8, 5482}, {112, 11, 5756}, {113, 14, 5488}, {114, 27, 1656},
};
constexpr int FirstFieldPosition = 101; // positions 101 to 112 show fields 0 to 11
constexpr int LastFieldPosition = 112;
constexpr int FirstExtendedPosition = 36; // positions 36 to 95 show columns 28 to 87
constexpr int LastExtendedPosition = 95;
// Position minus 8 gives the column: 36 - 8 = 28 and 95 - 8 = 87.
constexpr int ExtendedPositionShift = 8;
constexpr int LastNumericColumn = 87;
constexpr int LastNamedColumn = 98;

// A column still carrying its default "Numeric Field" name counts as unnamed and is not offered in
// the chooser.
bool NamedField(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1String("Numeric Field"));
}

// The display flag of a tool and its character of FutureUse.
struct DisplayFlag {
    const char* id;
    int index;
    // A pointer to the member lets one loop read and set each flag directly in base_.extended.
    bool ExtendedColumns::*flag;
};
constexpr DisplayFlag DisplayFlags[] = {
    {"ID_HideShowCols", 0, &ExtendedColumns::hideUnnamedNumericFields},
    {"ID_KMT", 1, &ExtendedColumns::showCoeffColumn25},
    {"ID_KWF", 2, &ExtendedColumns::showCoeffColumn26},
    {"ID_Languages", 3, &ExtendedColumns::hideUnnamedLanguages},
};

// Column 88 becomes "Language 01" and column 92 "Language 05". The prefixes matter:
// BuildLanguageList skips names starting with "Language" and NamedField those starting with
// "Numeric Field", so a column given its default name back drops out of both lists.
QString DefaultColumnName(int column)
{
    return column > LastNumericColumn
               ? QStringLiteral("Language %1").arg(column - LastNumericColumn, 2, 10, QLatin1Char('0'))
               : QStringLiteral("Numeric Field %1").arg(column - FirstExtendedColumn + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

void ListArtMatrix::SetViewableCols()
{
    HiddenColumnMarks = database::ReadHiddenColumnMarks(base_.database, base_.kind.extended);
}

void ListArtMatrix::HideMarkedColumns()
{
    if (SharedModeEdit != EditMode)
        return;
    sheet::Sheet& sheet = F1BookART->sheet();
    const auto marked = [this](int position) { return HiddenColumnMarks.at(position - 1) == QLatin1Char('H'); };
    // The positions index straight into the string, so marks that are too short hide nothing
    // instead of being read past their end.
    if (HiddenColumnMarks.size() > database::ColumnMarksLength - 2) {
        // This loop only hides. A column whose mark has gone is not shown again here, apart from
        // the key column below.
        for (const ChooserColumn& c : ChooserColumns)
            if (marked(c.position))
                sheet.setColHidden(c.column, c.column, true);
        if (base_.kind.extended)
            for (int position = FirstExtendedPosition; position <= LastExtendedPosition; ++position)
                if (marked(position))
                    sheet.setColHidden(position - ExtendedPositionShift, position - ExtendedPositionShift, true);
    }
    // Done last so that it wins over a mark: the column of the active index stays visible even
    // when the user has hidden it.
    const int keyColumn = ActiveIndexArticles + FirstKeyColumn;
    sheet.setColHidden(keyColumn, keyColumn, false);
}

// The chooser's boxes this base offers, with their captions.
std::map<int, QString> ListArtMatrix::OfferedColumns() const
{
    std::map<int, QString> offered;
    // If the table cannot be read, the fixed columns found so far are kept and the method goes on
    // with those that depend on the kind of base.
    dao::ErrorNumberOf([&] {
        const auto fields = base_.database.TableDefs()[QStringLiteral("Articles")].Fields();
        for (const ChooserColumn& c : ChooserColumns) {
            // Position 101 stands for field 0 and 112 for field 11. Positions 113 and 114 are
            // stopped by the first test, and the count is checked before the field is read, since
            // a base may have fewer fields.
            const int field = c.position - FirstFieldPosition;
            if (c.position <= LastFieldPosition && field < fields.Count() && NamedField(fields[field].Name()))
                offered[c.position] = Text(c.caption);
        }
    });
    const BaseKind& kind = base_.kind;
    if (kind.extended || kind.forcedPrice)
        offered[113] = Text(5488);
    if (kind.extended) {
        offered[114] = Text(1656);
        const sheet::Sheet& sheet = F1BookART->sheet();
        for (int position = FirstExtendedPosition; position <= LastExtendedPosition; ++position) {
            // NameExtendedColumn ends each heading with a line break, which must go before the
            // text serves as a caption.
            QString heading = sheet.colHeading(position - ExtendedPositionShift);
            while (heading.endsWith(QLatin1Char('\n')))
                heading.chop(1);
            if (NamedField(heading))
                offered[position] = heading;
        }
    }
    return offered;
}

// "ID_Visibility": the column chooser, edit mode only, for a user with the right.
void ListArtMatrix::ChooseVisibleColumns()
{
    if (SharedModeEdit != EditMode)
        return;
    if (!HoldsArticlesRight()) {
        ui::MsgBox(Text(3281), ui::vbExclamation, Text(2248));
        return;
    }
    std::map<int, bool> stored;
    // Read from the base and not taken from HiddenColumnMarks, so the chooser starts from what is
    // stored now.
    const QString marks = database::ReadHiddenColumnMarks(base_.database, base_.kind.extended);
    for (int position : database::ColumnChooserPositions())
        stored[position] = marks.at(position - 1) == QLatin1Char('H');
    ViewColumns chooser(OfferedColumns(), stored, this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    dao::Error failure(0, QString());
    // When the write fails the method ends before the marks are read again, so the sheet keeps its
    // present columns.
    if (dao::ErrorNumberOf(
            [&] { database::WriteColumnVisibility(startup::G().TheWorkspace, base_.database, chooser.Hidden()); },
            &failure) != 0) {
        ui::MsgBox(Text(3281) + QStringLiteral("\r\r") + failure.Description(), ui::vbExclamation, Text(2248));
        return;
    }
    // The marks are renewed before the window is sized and filled again, so the following steps do
    // not work from the old ones. The list then starts over at its first position.
    SetViewableCols();
    SetSize();
    list_.Position(1);
    FillFivtyRows();
    MoveCurrentRow(1);
}

// "ID_ChangeName" and "ID_RemoveName": the current extended column named or given its default name back.
void ListArtMatrix::NameExtendedColumn(bool remove)
{
    if (SharedModeEdit == EditMode && !CheckFullRights(false))
        return GiveFocusToSSSheet();
    const int column = F1BookART->Col();
    // The upper limit depends on the action: LastExtendedColumn for giving the default name back,
    // column 98 for naming.
    if (column < FirstExtendedColumn || column > (remove ? LastExtendedColumn : LastNamedColumn))
        return GiveFocusToSSSheet();
    QString name;
    if (remove) {
        name = DefaultColumnName(column);
    } else if (column <= LastNumericColumn) {
        // An empty answer, which is also what cancelling gives, leaves the numeric column's name
        // unchanged.
        name = ui::InputBox(Text(7257), Text(7257), startup::ReplaceQuotesWithApostrophes(ExtendedFieldName(column)));
        if (name.isEmpty())
            return GiveFocusToSSSheet();
    } else {
        // Here an empty reply does not mean no change: the language column gets its default name
        // back.
        SelectLanguage chooser(ExtendedFieldName(column), this);
        chooser.exec();
        name = chooser.Reply();
        if (name.isEmpty())
            name = DefaultColumnName(column);
    }
    name = startup::ReplaceQuotesWithApostrophes(name);
    // Semicolons and colons become blanks, so "A:B;C" is kept as "A B C"; the result is then cut
    // to 100 characters. The same cleaned text goes to memory, heading and base.
    name.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QLatin1Char(':'), QLatin1Char(' '));
    name = name.left(100);
    // The name in memory must change before BuildLanguageList runs below, as the language list is
    // built from it and not from the base or the heading.
    base_.extended.names[std::size_t(column)] = name;
    F1BookART->sheet().setColHeading(column, name + QLatin1Char('\n'));
    // A name the base refuses is said: the window would show it, the base forget it.
    if (dao::ErrorNumberOf([&] { database::WriteExtendedColumnName(base_.database, column, name); }) != 0)
        ui::MsgBox(Text(3281), ui::vbExclamation, Text(2248));
    const bool named = BuildLanguageList();
    toolbar::Tool* byRef = SSActiveToolBars1->tool(QStringLiteral("ID_ByRef"));
    // With a named language, matching by reference is switched on and its tool disabled, so the
    // user cannot turn it off. Otherwise the tool is free unless matchReferenceIsConfig holds.
    if (named)
        SetToolState(QStringLiteral("ID_ByRef"), 1);
    byRef->setEnabled(!named && !base_.matchReferenceIsConfig);
    SetMatchReferenceTable();
    F1BookART_SelChange();
    GiveFocusToSSSheet();
}

// "ID_HideShowCols", "ID_KMT", "ID_KWF", "ID_Languages": the flag follows the tool and is kept in the base.
void ListArtMatrix::SetDisplayFlag(const QString& id, int state)
{
    // One character per flag, X for on and blank for off: flags 0 and 2 alone give "X X ". The
    // whole string is rebuilt each time, so the three flags not named by id are written with their
    // present state.
    QString flags(4, QLatin1Char(' '));
    for (const DisplayFlag& f : DisplayFlags) {
        bool& flag = base_.extended.*f.flag;
        if (id == QLatin1String(f.id))
            flag = state == 1;
        if (flag)
            flags[f.index] = QLatin1Char('X');
    }
    dao::ErrorNumberOf([&] { database::WriteExtendedDisplayFlags(base_.database, flags.leftJustified(100)); });
    ShowExtendedColumns();
    GiveFocusToSSSheet();
}

// The column tools of edit mode: the chooser, and for an extended base its names and display flags.
void ListArtMatrix::ShowColumnTools()
{
    const bool edit = SharedModeEdit == EditMode;
    const bool extended = edit && base_.kind.extended;
    const auto show = [this](const char* id, bool shown, bool enabled) {
        toolbar::Tool* tool = SSActiveToolBars1->tool(QLatin1String(id));
        tool->setVisible(shown);
        // A hidden tool is always disabled as well, whatever the caller asks for.
        tool->setEnabled(shown && enabled);
    };
    show("ID_Visibility", edit, true);
    // Only the visibility is set here; whether the two tools are enabled depends on the current
    // column and is left to EnableColumnNameTools.
    for (const char* id : {"ID_ChangeName", "ID_RemoveName"})
        SSActiveToolBars1->tool(QLatin1String(id))->setVisible(extended);
    EnableColumnNameTools();
    const bool right = extended && HoldsArticlesRight();
    for (const DisplayFlag& f : DisplayFlags) {
        const bool languages = QLatin1String(f.id) == QLatin1String("ID_Languages");
        // The language flag is open to every user in edit mode of an extended base, while the
        // other three need the articles right.
        show(f.id, extended, languages || right);
        SetToolState(QLatin1String(f.id), base_.extended.*f.flag ? 1 : 0);
    }
}

// The naming tools act on the current column: enabled on an extended column only.
void ListArtMatrix::EnableColumnNameTools()
{
    // The result holds only for the column read here, so the method has to be called again when
    // the current column changes.
    const int column = F1BookART->Col();
    const bool enabled = SharedModeEdit == EditMode && base_.kind.extended && column >= FirstExtendedColumn &&
                         column <= LastExtendedColumn;
    for (const char* id : {"ID_ChangeName", "ID_RemoveName"})
        SSActiveToolBars1->tool(QLatin1String(id))->setEnabled(enabled);
}

} // namespace articles
