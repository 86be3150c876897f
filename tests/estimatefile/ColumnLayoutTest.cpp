/*
 * Checks how the column layout of an estimate slot gets its defaults, is stored in the tables
 * MinColsDefinition and MinColsAttribs, and is read back. The layout lives in the global slot
 * arrays, and the tests use slot 0: entries 0 to 95 are the minute's columns, and 100 to 195 their
 * nomenclature twins. A typical test fills the slot with FillLayout, stores it with Save, changes
 * the stored rows by SQL or wipes the slot, and then calls LoadStored. The marks returned by that
 * load tell which of the two sets must take the defaults instead.
 */
#include "EstimateFileFixture.h"

#include "database/DatabaseCreation.h"
#include "estimatefile/ColumnLayout.h"
#include "estimatefile/DefaultColumns.h"
#include "estimatefile/EstimateOptions.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

namespace estimatefile {
namespace {

using estimatefiletest::EstimateFileTest;
using startup::ColumnDefinition;

class ColumnLayoutTest : public EstimateFileTest {
protected:
    // This is a reference to the live global arrays: what a test writes here is what the next Save
    // stores.
    startup::EstimateSlotArrays& Slots() { return startup::G().Estimates; }
    std::array<ColumnDefinition, startup::ColumnDefinitionCount>& Defs() { return Slots().ColumnDefs[0]; }
    const startup::MinuteFieldInfo& Field(int i) { return startup::G().MinuteFieldDictionary[std::size_t(i)]; }

    void Save()
    {
        dao::Database db = Open();
        SaveColumnLayouts(db, 0);
        db.Close();
    }
    ColumnDefaultMarks LoadStored(bool afterColWidthZero = true)
    {
        // The load fills in the marks but does not apply the defaults itself. The option load does
        // that, as MissingRowsMarkTheirSetForTheDefaults shows.
        ColumnDefaultMarks marks;
        dao::Database db = Open();
        LoadStoredColumnDefinitions(db, 0, afterColWidthZero, marks);
        db.Close();
        return marks;
    }
    // A slot whose layout the storage keeps as it is.
    void FillLayout()
    {
        // The defaults come first because the loop below leaves some entries as they are, such as
        // the captions of the minute columns.
        SetDefaultMinuteColumns(0);
        SetDefaultNomenclatureColumns(0);
        for (int n = 0; n < startup::ColumnDefinitionCount; ++n) {
            ColumnDefinition& d = Defs()[std::size_t(n)];
            // The position inside the set: entry 140 gives 40, the same column as minute entry 40.
            const int i = n % 100;
            // Entries 96 to 99 lie between the two sets and belong to neither; they are not
            // stored.
            if (n >= 96 && n < 100)
                continue;
            // Position and width are both above zero, so the columns show. A set without a shown
            // column would be marked for the defaults on loading.
            d.PositionOfField = qint16(i + 1);
            d.Width = qint16(300 + n);
            d.HAlign = 3;
            d.BackColor = 0x102030u + quint32(n);
            d.NumberFormat = QStringLiteral("0.00");
            // Formulas go to the user columns, which start at 36 in the minute and at 136 in the
            // nomenclature.
            if (i >= startup::FirstUserColumnSlot)
                d.ColumnFormula = QStringLiteral("=F%1*2").arg(n);
            d.HideInEstimate = i % 3 == 0;
            d.SumGroupsKind = qint16(i % 4);
            d.FormulaOnGroups = QStringLiteral("SUM%1").arg(i);
            if (n > 135)
                d.ShownFieldName = QStringLiteral("User %1").arg(n);
        }
        for (int j = 0; j < startup::KindColumnCount; ++j) {
            Slots().KindColumnSettings[0][0][std::size_t(j)] = qint16(j + 1);
            Slots().KindColumnSettings[0][1][std::size_t(j)] = qint16(j + 20);
            for (int s = 0; s < 4; ++s) {
                Slots().KindColumnFormats[0][std::size_t(s)][std::size_t(j)] = QStringLiteral("#,##0.0%1").arg(s);
                // The value depends on both the kind and the column, so a mix-up of either index
                // on saving or loading would show in the comparison.
                Slots().KindColumnWidths[0][std::size_t(s)][std::size_t(j)] = qint16(500 + s + j);
                Slots().KindColumnColors[0][std::size_t(s)][std::size_t(j)] = 0xFF0000u + quint32(s * 16 + j);
            }
        }
    }
    int RowCount(const QString& table)
    {
        dao::Database db = Open();
        const qint64 count = db.TableDefs()[table].RecordCount();
        db.Close();
        return int(count);
    }
    dao::Field TableField(const QString& table, const QString& name)
    {
        dao::Database db = Open();
        return db.TableDefs()[table].Fields()[name];
    }
};

TEST_F(ColumnLayoutTest, DefaultColumnsOfANewSlot)
{
    SetDefaultMinuteColumns(0);
    for (int i = 0; i < startup::FirstUserColumnSlot; ++i)
        EXPECT_EQ(Defs()[std::size_t(i)].ShownFieldName, Field(i).FieldCaption) << i;
    EXPECT_EQ(Defs()[36].ShownFieldName, QStringLiteral("X01"));
    // The sixty user columns run from 36 to 95, and their captions count from 1: entry 95 gives
    // X60.
    EXPECT_EQ(Defs()[95].ShownFieldName, QStringLiteral("X60"));
    EXPECT_EQ(Slots().MinuteExtendedColors[0], startup::GetSystemColor(15));
    EXPECT_EQ(Slots().MinuteFontNames[0], QStringLiteral("Arial"));

    // A user's own caption of a named field stays, a user column's does not.
    Defs()[12].ShownFieldName = QStringLiteral("My price");
    Defs()[40].ShownFieldName = QStringLiteral("Stored");
    // The minute defaults also reset the kind columns, so this width has to return to 0.
    Slots().KindColumnWidths[0][2][3] = 999;
    SetDefaultMinuteColumns(0);
    EXPECT_EQ(Defs()[12].ShownFieldName, QStringLiteral("My price"));
    // 40 is the fifth user column, as 40 - 36 + 1 = 5, hence X05.
    EXPECT_EQ(Defs()[40].ShownFieldName, QStringLiteral("X05"));
    EXPECT_EQ(Slots().KindColumnWidths[0][2][3], 0);

    // The nomenclature defaults leave the minute entries and the kind columns alone.
    Defs()[5].Width = 1234;
    Slots().KindColumnWidths[0][1][1] = 77;
    SetDefaultNomenclatureColumns(0);
    EXPECT_EQ(Defs()[5].Width, 1234);
    EXPECT_EQ(Slots().KindColumnWidths[0][1][1], 77);
    EXPECT_EQ(Defs()[136].ShownFieldName, QStringLiteral("X01"));
    EXPECT_EQ(Slots().NomenclatureExtendedColors[0], startup::GetSystemColor(15));
}

TEST_F(ColumnLayoutTest, SavedLayoutLoadsBack)
{
    FillLayout();
    Save();
    // 196 entries less the unused 96 to 99 make 192 rows.
    EXPECT_EQ(RowCount(QStringLiteral("MinColsDefinition")), 192);
    EXPECT_EQ(RowCount(QStringLiteral("MinColsAttribs")), 10);
    // Plain auto drops the reference, so this is a real copy that survives the reset of the slot
    // below.
    const auto saved = Slots();

    // The slot is wiped so that the values compared below can come from nowhere but the tables.
    Slots() = startup::EstimateSlotArrays();
    const ColumnDefaultMarks marks = LoadStored();
    EXPECT_FALSE(marks.minuteDefaults);
    EXPECT_FALSE(marks.nomenclatureDefaults);
    for (int n = 0; n < startup::ColumnDefinitionCount; ++n) {
        if (n == 35 || n == 135 || (n >= 96 && n < 100))
            continue; // the data-text caption is never read back
        ColumnDefinition expected = saved.ColumnDefs[0][std::size_t(n)];
        // A named nomenclature column takes its caption from the field dictionary on loading:
        // entry 110 gets the caption of field 10. Entry 121 is the exception and keeps its stored
        // caption.
        if (n >= 100 && n <= 135 && n != 121)
            expected.ShownFieldName = Field(n - 100).FieldCaption;
        EXPECT_EQ(Defs()[std::size_t(n)], expected) << n;
    }
    EXPECT_EQ(Slots().KindColumnSettings[0], saved.KindColumnSettings[0]);
    EXPECT_EQ(Slots().KindColumnFormats[0], saved.KindColumnFormats[0]);
    EXPECT_EQ(Slots().KindColumnWidths[0], saved.KindColumnWidths[0]);
    EXPECT_EQ(Slots().KindColumnColors[0], saved.KindColumnColors[0]);

    // A second save rewrites the same rows.
    Save();
    EXPECT_EQ(RowCount(QStringLiteral("MinColsDefinition")), 192);
}

TEST_F(ColumnLayoutTest, ValuesAreFittedBeforeTheyAreStored)
{
    FillLayout();
    int locked = 0;
    // Looks for a field the user may not lock or unlock. The assertion keeps its number below 40,
    // so its row comes first in the sorted query further down.
    while (Field(locked).UserLockable != 0)
        ++locked;
    ASSERT_LT(locked, 40);
    Defs()[std::size_t(locked)].AllowEntry = 1;
    Defs()[40].ShownFieldName = QString(90, QLatin1Char('c'));
    Defs()[41].FormulaOnGroups.clear();
    // A group formula is stored with a space in front, so 255 characters take 256 in the table,
    // and the load removes the space again. An empty formula is stored as the space alone.
    Defs()[42].FormulaOnGroups = QString(255, QLatin1Char('g'));
    Slots().KindColumnFormats[0][1][2] = QString(60, QLatin1Char('0'));
    Save();

    // Saving fits the values in memory as well as those in the table: the 90-character caption is
    // now 80 long, and the AllowEntry set above is back to 0.
    EXPECT_EQ(Defs()[40].ShownFieldName, QString(80, QLatin1Char('c')));
    EXPECT_EQ(Defs()[std::size_t(locked)].AllowEntry, 0);
    dao::Database db = Open();
    dao::Recordset rows = db.OpenRecordset(
        QStringLiteral("SELECT HardColumn, ShownFieldName, FormulaOnGroups, AllowEntry FROM MinColsDefinition "
                       "WHERE HardColumn IN (?, 40, 41, 42) ORDER BY HardColumn"),
        {locked}, dao::dbOpenSnapshot);
    // The rows arrive as the found field, 40, 41 and 42, and the numbers in brackets are positions
    // in the SELECT list: 3 is AllowEntry, 1 the caption, 2 the group formula.
    EXPECT_EQ(rows(3).Value().toInt(), 0);
    rows.MoveNext();
    EXPECT_EQ(rows(1).Value().toString().size(), 80);
    rows.MoveNext();
    EXPECT_EQ(rows(2).Value().toString(), QStringLiteral(" "));
    rows.MoveNext();
    EXPECT_EQ(rows(2).Value().toString(), QLatin1Char(' ') + QString(255, QLatin1Char('g')));
    db.Close();

    Slots() = startup::EstimateSlotArrays();
    LoadStored();
    EXPECT_EQ(Defs()[42].FormulaOnGroups, QString(255, QLatin1Char('g')));
    EXPECT_EQ(Slots().KindColumnFormats[0][1][2], QString(60, QLatin1Char('0')));
}

TEST_F(ColumnLayoutTest, LoadMendsWhatItReads)
{
    FillLayout();
    // A column of width 0 tests the flag of the load: with false its alignment becomes 6, with
    // true the stored 2 is kept.
    Defs()[7].Width = 0;
    Defs()[7].HAlign = 2;
    Defs()[2].ListBox = true;
    Save();
    // These updates go straight to the table, because Save would fit some of the values before
    // storing them and the load would have nothing to mend.
    Execute(QStringLiteral("UPDATE MinColsDefinition SET ShownFieldName = '  ' WHERE HardColumn = 3"));
    Execute(QStringLiteral("UPDATE MinColsDefinition SET ShownFieldName = 'Stored 35' WHERE HardColumn = 35"));
    Execute(QStringLiteral("UPDATE MinColsDefinition SET ColumnFormula = 'F1' WHERE HardColumn IN (2, 102)"));
    Execute(QStringLiteral("UPDATE MinColsDefinition SET AllowEntry = 1 WHERE HardColumn = 0"));

    Defs()[35].ShownFieldName = QStringLiteral("Kept");
    LoadStored(false);
    EXPECT_EQ(Defs()[3].ShownFieldName, Field(3).FieldCaption);
    // The stored caption of entry 35 is ignored, and the one already in the slot stays.
    EXPECT_EQ(Defs()[35].ShownFieldName, QStringLiteral("Kept"));
    EXPECT_EQ(Defs()[7].HAlign, 6);
    EXPECT_EQ(Defs()[107].HAlign, 3); // nomenclature twin has a width
    EXPECT_TRUE(Defs()[2].ColumnFormula.isEmpty());
    EXPECT_TRUE(Defs()[102].ColumnFormula.isEmpty()); // its minute twin has a list box
    EXPECT_EQ(Defs()[0].AllowEntry, 0);

    LoadStored(true);
    EXPECT_EQ(Defs()[7].HAlign, 2);
}

TEST_F(ColumnLayoutTest, MissingRowsMarkTheirSetForTheDefaults)
{
    FillLayout();
    Save();
    // Entries 151 to 195 disappear, which leaves the nomenclature incomplete and the minute whole,
    // so one mark is set and not the other.
    Execute(QStringLiteral("DELETE FROM MinColsDefinition WHERE HardColumn > 150"));
    ColumnDefaultMarks marks = LoadStored();
    EXPECT_FALSE(marks.minuteDefaults);
    EXPECT_TRUE(marks.nomenclatureDefaults);

    // The kind columns belong to the minute set: a single missing row of MinColsAttribs is enough
    // to mark the minute for the defaults.
    Execute(QStringLiteral("DELETE FROM MinColsAttribs WHERE HardColumn = 7"));
    marks = LoadStored();
    EXPECT_TRUE(marks.minuteDefaults);

    // Through the option load: the minute set and its kind columns take the defaults.
    EstimateOptions options;
    ASSERT_FALSE(LoadEstimateOptions(options, 0));
    // FillLayout had given this width 503 (500 + 0 + 3), so a 0 shows that the defaults replaced
    // it.
    EXPECT_EQ(Slots().KindColumnWidths[0][0][3], 0);
    EXPECT_EQ(Defs()[40].ShownFieldName, QStringLiteral("X05"));
    EXPECT_EQ(Defs()[110].ShownFieldName, Field(10).FieldCaption);
}

// A set in which no column shows (none placed, or none with a width) is no layout: it is
// marked for the defaults. One shown column is a layout.
TEST_F(ColumnLayoutTest, ASetThatShowsNoColumnTakesTheDefaults)
{
    // The first update has no WHERE and hides both sets. The last leaves a width on entries 2 and
    // 102, one in each set, and that is enough to keep both layouts.
    const struct {
        const char* update;
        bool minuteDefaults, nomenclatureDefaults;
    } cases[] = {
        {"Width = 0, PositionOfField = 0", true, true},
        {"Width = 0 WHERE HardColumn < 100", true, false},
        {"PositionOfField = 0 WHERE HardColumn >= 100", false, true},
        {"Width = 0 WHERE HardColumn NOT IN (2, 102)", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        // The layout is filled and saved anew for each case, since the previous update has spoiled
        // the rows and the load has brought them into the slot.
        FillLayout();
        Save();
        Execute(QStringLiteral("UPDATE MinColsDefinition SET ") + QLatin1String(c.update));
        const ColumnDefaultMarks marks = LoadStored();
        EXPECT_EQ(marks.minuteDefaults, c.minuteDefaults);
        EXPECT_EQ(marks.nomenclatureDefaults, c.nomenclatureDefaults);
    }
}

TEST_F(ColumnLayoutTest, OlderTablesAreBroughtUpToDate)
{
    // An older layout with a 100-character formula field is rebuilt.
    {
        dao::Database db = Open();
        database::AppendTable(db, {QStringLiteral("MinColsDefinition"),
                                   {{"HardColumn", dao::dbInteger, 0, 0},
                                    {"ShownFieldName", dao::dbText, 80, QStringLiteral("")},
                                    {"ColumnFormula", dao::dbText, 100, QStringLiteral("")}},
                                   {{"MinColIndex", {"HardColumn"}, true, true}}});
        database::AppendTable(db, {QStringLiteral("MinColsAttribs"),
                                   {{"HardColumn", dao::dbInteger, 0, 0},
                                    {"The1ColNFormat", dao::dbText, 30, QStringLiteral("")},
                                    {"The2ColNFormat", dao::dbText, 30, QStringLiteral("")},
                                    {"The3ColNFormat", dao::dbText, 30, QStringLiteral("")},
                                    {"The4ColNFormat", dao::dbText, 30, QStringLiteral("")},
                                    {"The1ColWidth", dao::dbInteger, 0, 0}},
                                   {{"AttribsColIndex", {"HardColumn"}, true, true}}});
        // No column has the number 500. The count of 192 after saving shows that this row did not
        // survive the rebuild.
        db.Execute(QStringLiteral("INSERT INTO MinColsDefinition (HardColumn) VALUES (500)"));
        db.Execute(QStringLiteral("INSERT INTO MinColsAttribs (HardColumn, The1ColNFormat) VALUES (3, 'old')"));
        db.Close();
    }
    FillLayout();
    // 50 characters do not fit the old format fields of 30, so this value comes back whole only if
    // the table was rebuilt with fields of 80.
    Slots().KindColumnFormats[0][0][4] = QString(50, QLatin1Char('#'));
    Save();
    EXPECT_EQ(RowCount(QStringLiteral("MinColsDefinition")), 192);
    dao::Database db = Open();
    EXPECT_EQ(db.TableDefs()[QStringLiteral("MinColsDefinition")].Fields().Count(), 19);
    EXPECT_EQ(db.TableDefs()[QStringLiteral("MinColsAttribs")].Fields().Count(), 13);
    EXPECT_EQ(db.TableDefs()[QStringLiteral("MinColsAttribs")].Fields()[u"The1ColNFormat"].Size(), 80);
    db.Close();

    // A table of the current layout lacking its last fields gets them, rows kept.
    {
        dao::Database db2 = Open();
        // These four fields are removed from the rebuilt table to imitate a layout saved before
        // they existed. The next Save must add them and fill them again, as the SUM40 read back
        // below confirms.
        for (const char* name : {"HideInEstimate", "HideInProgress", "SumGroupsKind", "FormulaOnGroups"})
            db2.TableDefs()[QStringLiteral("MinColsDefinition")].Fields().Delete(QLatin1String(name));
        db2.Close();
    }
    Save();
    Slots() = startup::EstimateSlotArrays();
    const ColumnDefaultMarks marks = LoadStored();
    EXPECT_FALSE(marks.minuteDefaults);
    EXPECT_EQ(Defs()[40].FormulaOnGroups, QStringLiteral("SUM40"));
    EXPECT_EQ(Slots().KindColumnFormats[0][0][4], QString(50, QLatin1Char('#')));
}

} // namespace
} // namespace estimatefile
