// The conversion of older estimates to the current layout: files of the older
// layouts made here, converted through the upgrade as an opening does it.
#include "EstimateTestSupport.h"
#include "TestSupport.h"

#include "database/ConversionSteps.h"
#include "database/DatabaseCreation.h"
#include "database/EstimateDatabase.h"
#include "database/EstimateUpgrade.h"
#include "database/TaskTextConversion.h"
#include "platform/dao/BulkWrites.h"
#include "platform/sheet/files/Files.h"
#include "startup/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <map>

using namespace estimatetest;
using startup::Text;

namespace {

// What sets an older layout apart.
struct OldLayout {
    // Written into OptionsTable, where the upgrade finds which steps the file still needs.
    int version;
    // Counts from the start of the table, so a layout can lack only the last fields, not one in
    // the middle.
    int taskFields;       // leading fields of the current task table
    bool oldMinuteFields; // ten fields of its own at positions 32 to 41 of the minute table
    int minuteFields;     // leading fields of the current minute table (after the old ones)
    // Width of the Reference field, which the conversion has to bring to 50.
    int referenceWidth;
    // Adds WholeMinuteIndex, which must be gone after the conversion.
    bool wholeMinuteIndex;
    bool richTexts; // task texts in the word processor's rich text
};

// Cuts the current table down to its first fields; count must not exceed the number of fields it
// has. The indexes are dropped as well, since they may name fields that were cut, and the caller
// gives its own.
const database::TableSpec Leading(const QString& table, int count)
{
    database::TableSpec spec = database::EstimateTableSpec(table);
    spec.fields.erase(spec.fields.begin() + count, spec.fields.end());
    spec.indexes.clear();
    return spec;
}

// The tasks of the fixtures: the root, two minutes and a buffer copy.
struct OldTask {
    // Sixteen characters, two for each level: 0101... and 0102... lie below the root 0100..., and
    // FF marks the buffer copy.
    const char* key;
    int position;
    const char* label;
    const char* text;
    int lines; // minute lines 0 .. lines - 1
};
// Together 2 + 3 + 2 + 2 = 9 minute lines, the count later tests expect when no line was removed.
// The first rich text has two lines; the second ends in empty paragraphs.
const OldTask kTasks[] = {
    {"0100000000000000", 0, "Devis", "", 2},
    {"0101000000000000", 1, "Murs", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Ma\\'e7onnerie\\par Enduit}", 3},
    {"0102000000000000", 2, "Sols", "{\\rtf1\\ansi Carrelage\\par\\par}", 2},
    {"FF01000000000000", 3, "Copie", "", 2},
};

// Makes the file of an older layout from the current table descriptions, cut and changed as the
// layout says, and fills it with the fixture tasks. A change to the current tables therefore
// changes these old files too.
void MakeOldEstimate(const QString& path, const OldLayout& layout)
{
    // The tests make the file again and again under one path, so the one before has to go first.
    QFile::remove(path);
    dao::Database db = database::CreateDatabaseFile(path);
    database::TableSpec tasks = Leading(QStringLiteral("WordProc"), layout.taskFields);
    tasks.indexes = {{"MasterIndex", {"WPRIndex", "WPRPosOnScreen"}, true, true},
                     {"ScreenIndex", {"WPRPosOnScreen", "WPRIndex"}, false, true}};
    database::AppendTable(db, tasks);
    database::TableSpec minute = database::EstimateTableSpec(QStringLiteral("Minute"));
    // The order of these edits matters: the tail is cut first, while minuteFields still counts
    // current fields alone, and the ten old fields go in afterwards. Position 19 is below the cut
    // in each layout, the shortest having 30 fields.
    minute.fields.erase(minute.fields.begin() + layout.minuteFields, minute.fields.end());
    minute.fields[19].size = layout.referenceWidth;
    if (layout.oldMinuteFields) {
        std::vector<database::FieldSpec> old;
        for (int i = 1; i <= 10; ++i)
            old.push_back({QStringLiteral("OldMinuteValue%1").arg(i), dao::dbDouble, 0, 0});
        // Needs at least 32 fields left after the cut. With exactly 32 the old ones land at the
        // end; with 60 they push the fields from 32 on to positions 42 to 69, making 70 in all.
        minute.fields.insert(minute.fields.begin() + 32, old.begin(), old.end());
    }
    if (layout.wholeMinuteIndex)
        minute.indexes.push_back({"WholeMinuteIndex", {"IndexForWholeMinute", "LineNumber"}});
    database::AppendTable(db, minute);
    for (const char* table :
         {"CurrencyTable", "HoursRates", "SupplyKind", "OptionsTable", "OptionsTextTable", "EnvironTable"})
        database::AppendTable(db, database::EstimateTableSpec(QString::fromLatin1(table)));

    for (const OldTask& task : kTasks) {
        db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRQuantity, WPRDataMemo, "
                   "WPRForcedPricePerUnit) VALUES (?, ?, ?, 2, ?, NULL)",
                   {QString::fromLatin1(task.key), task.position, QString::fromLatin1(task.label),
                    layout.richTexts ? QString::fromLatin1(task.text) : QStringLiteral(" 1|~|")});
        for (int line = 0; line < task.lines; ++line)
            db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, Reference) "
                       "VALUES (?, ?, ?, ?, 'R1')",
                       {QString::fromLatin1(task.key), line, QStringLiteral("%1 ligne %2").arg(task.label).arg(line),
                        1.5 * (line + 1)});
    }
    // The version alone would not make the file old; it has to agree with the tables made above.
    db.Execute("INSERT INTO OptionsTable (OptionLabel, OptionValue) VALUES ('VersionIdentifier', ?)", {layout.version});
    db.Execute("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES ('Last_Language_Used', "
               "'French')");
    db.Execute(
        "INSERT INTO CurrencyTable (LineNumberDouble, MoneyDescription, KMoneyVersusBasis) VALUES (1, 'EUR', 1)");
    db.Close();
}

// Names in the order of the table, so that comparing two lists also compares the positions.
QStringList Fields(const dao::Database& db, const QString& table)
{
    QStringList names;
    const dao::FieldCollection fields = db.TableDefs()[table].Fields();
    for (int i = 0; i < fields.Count(); ++i)
        names << fields[i].Name();
    return names;
}

QStringList Indexes(const dao::Database& db, const QString& table)
{
    QStringList names;
    const dao::IndexCollection indexes = db.TableDefs()[table].Indexes();
    for (int i = 0; i < indexes.Count(); ++i)
        names << indexes[i].Name();
    return names;
}

// First value of the first row. When there is no row, the result is an invalid QVariant, which
// toInt turns into 0 and toString into an empty text, so an expected 0 does not prove that a row
// was found.
QVariant Scalar(const dao::Database& db, const QString& sql, const QVariantList& parameters = {})
{
    dao::RowReader rows = db.ReadRows(sql, parameters);
    return rows.Next() ? rows.Value(0) : QVariant();
}

class Conversion : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        // No office program: the task texts are taken as plain lines.
        sheet::SetXlsConverterProgram(PathOf("no-office-program"));
    }
    // The program is set through a free function and would outlast the fixture, so the name is
    // emptied again after each test.
    void TearDown() override { sheet::SetXlsConverterProgram(QString()); }

    QString path_ = PathOf("Ancien.DEV");
};

// Ordered from oldest to newest. Versions up to 421 still get their minutes numbered, those up to
// 425 hold rich texts, and the last two have the index to be dropped. The first entry is the
// starting file of several tests below, so changing it changes them too.
constexpr OldLayout kLayouts[] = {
    {419, 23, false, 30, 20, false, true}, {419, 23, true, 32, 20, false, true},
    {421, 230, true, 60, 20, false, true}, {425, 241, true, 60, 20, false, true},
    {512, 247, true, 60, 20, true, false}, {602, 247, false, 96, 20, true, false},
};

} // namespace

// Takes each old layout through the whole upgrade and checks the structure, the data kept and the
// files left behind.
TEST_F(Conversion, OlderLayoutsOpenInTheCurrentOneWithTheirDataKept)
{
    for (const OldLayout& layout : kLayouts) {
        SCOPED_TRACE(layout.version);
        MakeOldEstimate(path_, layout);
        // Removes what a round before may have left under this name, so that each upgrade starts
        // from the same folder.
        QFile::remove(PathOf(Text(984) + " Ancien.DEV"));
        // Boxes are announced in the order they appear: the question, answered with yes, then
        // 3686. Box 9251 comes only for rich texts, for which the fixture provides no converter.
        testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686));
        if (layout.richTexts)
            testsupport::Ui().expectBox(Text(9251));
        // The function returns true on failure, hence ASSERT_FALSE for a conversion that went
        // well.
        ASSERT_FALSE(database::UpgradeEstimateFile(path_));
        // Left in the journal mode of an estimate opened as usual: WAL (bytes 18 and 19 of the header).
        EXPECT_EQ(testsupport::ReadFile(path_).mid(18, 2), QByteArray("\x02\x02"));

        // Opened read-only, so that the checks cannot change the file they look at.
        dao::Database db = dao::DBEngine::OpenDatabase(path_, false, true);
        EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), 603);
        const QStringList minute = Fields(db, "Minute");
        EXPECT_EQ(minute.size(), database::MinuteFieldCount);
        EXPECT_EQ(db.TableDefs()["Minute"].Fields()["Reference"].Size(), 50);
        EXPECT_EQ(Indexes(db, "Minute"), QStringList({"IndexOnTaskAndLine"}));
        // A lower bound, since the layouts start with different numbers of task fields: those with
        // 23 or 230 have to grow, those with 247 already have more.
        EXPECT_GE(Fields(db, "WordProc").size(), 241);
        EXPECT_TRUE(Fields(db, "WordProc").contains("WPRPVAfterCoeffs"));

        // Lines and quantities are kept under their names.
        EXPECT_EQ(Scalar(db, "SELECT Quantity FROM Minute WHERE TaskIndex = '0101000000000000' AND LineNumber = 2")
                      .toDouble(),
                  4.5);
        EXPECT_EQ(Scalar(db, "SELECT Description FROM Minute WHERE TaskIndex = '0101000000000000' AND LineNumber = 1")
                      .toString(),
                  "Murs ligne 1");
        EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM WordProc").toInt(), 4);
        EXPECT_EQ(Scalar(db, "SELECT KMoneyVersusBasis FROM CurrencyTable").toDouble(), 1.0);
        EXPECT_EQ(Scalar(db, "SELECT OptionTextValue FROM OptionsTextTable").toString(), "French");
        // Newer versions came with their numbering done, so these checks would not hold for them:
        // their root, for one, keeps its two lines.
        if (layout.version <= 421) {
            // The minutes got their numbers and header labels; the root lost its lines.
            EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM Minute WHERE TaskIndex = '0100000000000000'").toInt(), 0);
            EXPECT_EQ(Scalar(db, "SELECT WPRIsAMinute FROM WordProc WHERE WPRIndex = '0100000000000000'").toInt(), 0);
            EXPECT_EQ(Scalar(db, "SELECT WPRIsAMinute FROM WordProc WHERE WPRIndex = '0102000000000000'").toInt(), -1);
            EXPECT_EQ(Scalar(db, "SELECT IndexForWholeMinute FROM Minute WHERE TaskIndex = '0102000000000000' "
                                 "AND LineNumber = 1")
                          .toDouble(),
                      30000.0);
            EXPECT_EQ(Scalar(db, "SELECT Description FROM Minute WHERE TaskIndex = '0101000000000000' "
                                 "AND LineNumber = 0")
                          .toString(),
                      "Murs");
            // The buffer copy keeps its lines, unnumbered.
            EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM Minute WHERE TaskIndex = 'FF01000000000000'").toInt(), 2);
        }
        if (layout.richTexts) {
            // The record, padded with blanks to whole pieces of 128 characters.
            const QString memo =
                Scalar(db, "SELECT WPRDataMemo FROM WordProc WHERE WPRIndex = '0101000000000000'").toString();
            // In the source text \'e7 is the byte of ç and \par ends a paragraph, so two lines
            // come out. The record starts with their number, then gives for each line its text
            // followed by its settings, among them the font name.
            const QString record =
                " 2|~|Maçonnerie|~| 2|~|-1|~| 3|~| 0|~|Arial|~| 200|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~|"
                "Enduit|~| 2|~|-1|~| 3|~| 0|~|Arial|~| 200|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~| 0|~|";
            EXPECT_EQ(memo.left(record.size()), record);
            EXPECT_TRUE(memo.mid(record.size()).trimmed().isEmpty());
            EXPECT_EQ(Scalar(db, "SELECT length(WPRDataMemo) % 128 FROM WordProc").toInt(), 0);
        }
        db.Close();
        // Neither working file may remain beside the estimate once the upgrade is over.
        EXPECT_FALSE(QFileInfo::exists(PathOf("~Ancien.DEV.tmp")));
        EXPECT_FALSE(QFileInfo::exists(PathOf("Convert.TMP")));
    }
}

TEST_F(Conversion, MinutesLackingTheirLineZeroOrOneGetIt)
{
    // Murs has lines 0 to 2, Sols lines 0 and 1; the lines each minute has after.
    const struct {
        const char* edit;
        const char* walls;
        const char* floors;
    } cases[] = {
        {"", "0,1,2", "0,1"},
        {"DELETE FROM Minute WHERE TaskIndex = '0101000000000000' AND LineNumber = 0", "0,1,2", "0,1"},
        {"DELETE FROM Minute WHERE TaskIndex = '0102000000000000' AND LineNumber = 1", "0,1,2", "0,1"},
        {"DELETE FROM Minute WHERE TaskIndex = '0101000000000000' AND LineNumber < 2", "0,1,2", "0,1"},
        {"DELETE FROM Minute WHERE TaskIndex = '0102000000000000'", "0,1,2", "0,1"},
        {"UPDATE Minute SET LineNumber = 5 WHERE TaskIndex = '0102000000000000' AND LineNumber = 1", "0,1,2", "0,1,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        // The oldest layout is used because the numbering, which supplies the missing lines, runs
        // only for versions up to 421.
        MakeOldEstimate(path_, kLayouts[0]);
        {
            dao::Database db = dao::DBEngine::OpenDatabase(path_);
            // The empty edit stands for the file as made; there is no statement to run for it.
            if (*c.edit)
                db.Execute(c.edit);
            db.Close();
        }
        QFile::remove(PathOf(Text(984) + " Ancien.DEV"));
        testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686)).expectBox(Text(9251));
        ASSERT_FALSE(database::UpgradeEstimateFile(path_));
        dao::Database db = dao::DBEngine::OpenDatabase(path_, false, true);
        // The line numbers of one minute joined with commas in ascending order, such as "0,1,5".
        // The inner query sorts them before they are joined.
        const auto lines = [&](const char* key) {
            return Scalar(db,
                          "SELECT group_concat(LineNumber) FROM (SELECT LineNumber FROM Minute "
                          "WHERE TaskIndex = ? ORDER BY LineNumber)",
                          {QString::fromLatin1(key)})
                .toString();
        };
        EXPECT_EQ(lines("0101000000000000"), c.walls);
        EXPECT_EQ(lines("0102000000000000"), c.floors);
        // A line made anew: the minute's label on line 0, its number on both.
        EXPECT_EQ(Scalar(db, "SELECT Description FROM Minute WHERE TaskIndex = '0102000000000000' "
                             "AND LineNumber = 0")
                      .toString(),
                  "Sols");
        EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM Minute WHERE TaskIndex = '0102000000000000' AND LineNumber < 2 "
                             "AND IndexForWholeMinute = 30000")
                      .toInt(),
                  2);
        db.Close();
    }
}

// Makes the rebuild of the minute table fail and checks that the file still has its old version,
// its old fields and its lines.
TEST_F(Conversion, AStepFailingHalfWayLeavesTheFileAsItWas)
{
    // A minute field the current layout does not know makes the copy by name fail.
    MakeOldEstimate(path_, {512, 247, true, 60, 20, true, false});
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path_);
        // Added at the end of the table, so the ten old fields keep their positions and the name
        // alone is what stops the copy.
        database::AppendField(db.TableDefs()["Minute"], {"UnknownField", dao::dbDouble, 0, 0});
        db.Close();
    }
    QFile before(path_);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray original = before.readAll();
    before.close();
    testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686)).expectBox(Text(6568));
    // True means that the upgrade failed; box 6568 is the one this step shows.
    EXPECT_TRUE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), 512);
    dao::Database db = dao::DBEngine::OpenDatabase(path_, false, true);
    // The old fields and the version 512 go together: had one been changed without the other, a
    // later opening would run the wrong steps on the file.
    EXPECT_TRUE(Fields(db, "Minute").contains("OldMinuteValue1"));
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM Minute").toInt(), 9);
    db.Close();
    EXPECT_FALSE(QFileInfo::exists(PathOf("~Ancien.DEV.tmp")));
}

// Puts values into the old file that their new fields cannot take and checks the error number, the
// message, the log and that the file is the same to the byte. The first case is the counterpart
// that must convert.
TEST_F(Conversion, OldValuesBreakingTheRulesOfTheirNewFieldsRefuseTheRebuild)
{
    // The oldest layout with some fields of other types or sizes than the
    // fields they are copied into (by position).
    struct Case {
        const char* name;
        const char* table;
        const char* field;
        dao::DataType oldType;
        int oldSize;
        // Along with the next value, decides where the bad one stands: the text that is too long
        // is in the first row alone, while the words and the number out of range are in the rows
        // after it.
        QVariant first;  // of the first row in the copy's order
        QVariant second; // of the next ones
        // Another number here also needs an entry in the map of descriptions below, as the lookup
        // by at throws for a missing one.
        int error;       // 0: converted, the value read as a number
    };
    // The texts " 4.5 " show that blanks around a number are accepted. Eleven characters are more
    // than the new Unit field holds, and 1e12 is beyond the range of the new position field.
    const Case cases[] = {
        {"a number in a text", "Minute", "Quantity", dao::dbText, 20, " 4.5 ", " 4.5 ", 0},
        {"a word where a number goes", "Minute", "Quantity", dao::dbText, 20, "4.5", "abc", 3421},
        {"a text too long for its new field", "Minute", "Unit", dao::dbText, 40, QString(11, 'm'), "m", 3163},
        {"a number out of its range", "WordProc", "WPRPosOnScreen", dao::dbDouble, 0, 1, 1e12, 3349},
        // The numbering overwrites these on the minutes and their lines, the rebuild checks them first.
        {"a word in the whole-minute number", "Minute", "IndexForWholeMinute", dao::dbSingle, 0, 1, "abc", 3421},
        {"a word in the minute mark", "WordProc", "WPRIsAMinute", dao::dbText, 10, 0, "abc", 3421},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeOldEstimate(path_, kLayouts[0]);
        {
            dao::Database db = dao::DBEngine::OpenDatabase(path_);
            // Type and size are changed before the values are written, so that the file declares
            // the field as an old one would.
            dao::Field field = db.TableDefs()[c.table].Fields()[c.field];
            field.setType(c.oldType);
            if (c.oldSize > 0)
                field.setSize(c.oldSize);
            // A value the old field's own rules would refuse, as a damaged file holds it.
            dao::SetFieldRulesChecked(db, false);
            // Fills the whole table first and then overwrites the row with the lowest rowid; the
            // other way round the first value would be lost.
            db.Execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(c.table, c.field), {c.second});
            db.Execute(
                QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT min(rowid) FROM %1)").arg(c.table, c.field),
                {c.first});
            db.Close();
        }
        QFile before(path_);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // Read after the database is closed and before the upgrade, so that the comparison at the
        // end covers the file as the edits left it.
        const QByteArray original = before.readAll();
        before.close();
        QFile::remove(PathOf(Text(984) + " Ancien.DEV"));
        testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686));
        if (c.error == 0) {
            testsupport::Ui().expectBox(Text(9251));
            ASSERT_FALSE(database::UpgradeEstimateFile(path_));
            dao::Database db = dao::DBEngine::OpenDatabase(path_, false, true);
            // Counts the rows that are not exactly the number 4.5. A text "4.5" is counted through
            // typeof, and so is a null, for which typeof gives 'null'.
            EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM Minute WHERE NOT (typeof(Quantity) = 'real' AND Quantity = 4.5)")
                          .toInt(),
                      0);
            db.Close();
            continue;
        }
        // The error number is padded with zeros to six digits, so 3421 is shown as 003421.
        const QString failureBox =
            Text(6582) + "\n\n" + Text(2537) + QStringLiteral(" %1").arg(c.error, 6, 10, QChar('0'));
        testsupport::Ui().expectBox(failureBox);
        // Has to exist before the upgrade starts, or the lines the failure writes to the log would
        // be missed.
        const testsupport::LogCapture log;
        EXPECT_TRUE(database::UpgradeEstimateFile(path_));
        // The engine's description in French, its own English text in the log alone.
        const std::map<int, std::pair<int, QString>> described = {{3421, {9583, "Data type conversion error."}},
                                                                  {3163, {9563, "The field is too small"}},
                                                                  {3349, {9579, "Numeric field overflow."}}};
        const auto& [text, english] = described.at(c.error);
        EXPECT_FALSE(Text(text).isEmpty());
        // The prompt shown goes on with a line break and the description, so the text announced to
        // expectBox is only its beginning. The whole prompt is compared here.
        EXPECT_EQ(testsupport::Ui().shownBoxes().last().prompt, failureBox + "\n" + Text(text));
        EXPECT_TRUE(log.text().contains(english)) << log.text().toStdString();
        EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), 419);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // The version alone could be right in a file changed elsewhere; comparing the bytes leaves
        // no room for that.
        EXPECT_EQ(before.readAll(), original);
        before.close();
        EXPECT_FALSE(QFileInfo::exists(PathOf("~Ancien.DEV.tmp")));
        EXPECT_FALSE(QFileInfo::exists(PathOf("Convert.TMP")));
    }
}

// Checks which error is told when a file has a duplicate line alone and when it also has a value
// its new field refuses.
TEST_F(Conversion, DuplicateMinuteLinesRefuseTheRebuildOnceTheRulesOfTheirFieldsAreChecked)
{
    // An old minute table without its index, a line written twice; the rule
    // broken, when one is, is told before the duplicate.
    const struct {
        const char* name;
        // When set, the last line also gets a text too long for the new field, and 3163 must be
        // told instead of 3022.
        bool ruleBroken;
        int error;
    } cases[] = {{"a duplicate line", false, 3022}, {"a duplicate line and a text too long", true, 3163}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeOldEstimate(path_, kLayouts[0]);
        {
            dao::Database db = dao::DBEngine::OpenDatabase(path_);
            dao::TableDef minute = db.TableDefs()[QStringLiteral("Minute")];
            // The index on task and line would refuse the second copy of a line, so it goes before
            // the insertion.
            minute.Indexes().Delete(QStringLiteral("IndexOnTaskAndLine"));
            if (c.ruleBroken) {
                // The field is widened to 40 first, so that the old file can hold the eleven
                // characters.
                minute.Fields()[QStringLiteral("Unit")].setSize(40);
                db.Execute("UPDATE Minute SET Unit = ? WHERE rowid = (SELECT max(rowid) FROM Minute)",
                           {QString(11, 'm')});
            }
            db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) SELECT TaskIndex, LineNumber, "
                       "Description FROM Minute WHERE rowid = (SELECT min(rowid) FROM Minute WHERE LineNumber = 1)");
            db.Close();
        }
        QFile::remove(PathOf(Text(984) + " Ancien.DEV"));
        testsupport::Ui()
            .expectBox(Text(4095), ui::vbYes)
            .expectBox(Text(3686))
            .expectBox(Text(6582) + "\n\n" + Text(2537) + QStringLiteral(" %1").arg(c.error, 6, 10, QChar('0')));
        EXPECT_TRUE(database::UpgradeEstimateFile(path_));
        EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), 419);
        // A refused rebuild must leave no working file behind either.
        EXPECT_FALSE(QFileInfo::exists(PathOf("~Ancien.DEV.tmp")));
    }
}

// Converts each file twice, once with the program's own steps, which may be combined in one pass
// over the rows, and once with the steps wrapped so that they run separately. Both results must be
// equal row by row.
TEST_F(Conversion, StepsMadeInOnePassGiveWhatTheyGiveOneAfterTheOther)
{
    // Every row of the tasks and the minutes, in their order, with their values' types.
    const auto rows = [&] {
        QStringList rows;
        dao::Database db = dao::DBEngine::OpenDatabase(path_, false, true);
        for (const char* table : {"WordProc", "Minute"}) {
            QStringList values;
            // The type goes with the quoted value, so that a number 1 and a text '1' count as
            // different, as do a null and an empty text.
            for (const QString& field : Fields(db, table))
                values << QStringLiteral("typeof(\"%1\") || ':' || quote(\"%1\")").arg(field);
            // The rowid is part of each line, so a pass that writes the same rows in another order
            // is noticed.
            dao::RowReader reader = db.ReadRows(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid")
                                                    .arg(values.join(QStringLiteral(" || '|' || ")), table));
            while (reader.Next())
                rows << QString::fromLatin1(table) + reader.Value(0).toString() + reader.Value(1).toString();
        }
        // The names of indexes and fields are added to the rows, so a difference in structure is
        // noticed as well.
        rows << Indexes(db, "Minute") << Fields(db, "Minute");
        db.Close();
        return rows;
    };
    // A file: its layout, a task field made a text field of the old file, edits of its rows.
    struct File {
        OldLayout layout;
        const char* edit;
        // When null, the task table keeps its field types.
        const char* textTaskField = nullptr;
    };
    // Makes the file anew, edits it, upgrades it and returns its rows. It can be called twice for
    // one file because nothing is carried over from the call before.
    const auto converted = [&](const File& file) {
        const OldLayout& layout = file.layout;
        MakeOldEstimate(path_, layout);
        {
            dao::Database db = dao::DBEngine::OpenDatabase(path_);
            // Done before the edits, so that a mark such as '0' is stored as text, as the old
            // field would hold it.
            if (file.textTaskField) {
                dao::Field field = db.TableDefs()["WordProc"].Fields()[file.textTaskField];
                field.setType(dao::dbText);
                field.setSize(10);
            }
            // An edit may hold several statements separated by semicolons, so none may have one
            // inside a text. An empty edit gives no parts and runs nothing.
            for (const QString& edit : QString::fromLatin1(file.edit).split(u';', Qt::SkipEmptyParts))
                db.Execute(edit);
            db.Close();
        }
        QFile::remove(PathOf(Text(984) + " Ancien.DEV"));
        testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686));
        if (layout.richTexts)
            testsupport::Ui().expectBox(Text(9251));
        EXPECT_FALSE(database::UpgradeEstimateFile(path_));
        return rows();
    };
    // Every layout as made, and the oldest with what the header lines taken in
    // the copy have to meet.
    std::vector<File> files;
    for (const OldLayout& layout : kLayouts)
        files.push_back({layout, ""});
    // These edits touch what a header line is made from: missing lines, a long description, nulls,
    // a number where a text goes, an empty numbering, and a key that differs from its task's in
    // case alone.
    for (const char* edit : {
             "DELETE FROM Minute WHERE TaskIndex = '0102000000000000' AND LineNumber = 0",
             "DELETE FROM Minute WHERE LineNumber IN (0, 1) AND TaskIndex IN ('0101000000000000', "
             "'0102000000000000')",
             "UPDATE Minute SET Description = 'Une description de plus de vingt lettres', Familly = 'F1' "
             "WHERE LineNumber = 0",
             "UPDATE Minute SET Description = NULL, Familly = NULL",
             "UPDATE Minute SET Description = 12.5 WHERE LineNumber = 0",
             "UPDATE Minute SET IndexForWholeMinute = NULL",
             // A minute's key in another case in its header line than in its task.
             "UPDATE WordProc SET WPRIndex = '01AB000000000000' WHERE WPRIndex = '0101000000000000';"
             "UPDATE Minute SET TaskIndex = CASE WHEN LineNumber = 0 THEN '01ab000000000000' "
             "ELSE '01AB000000000000' END WHERE TaskIndex = '0101000000000000'",
         })
        files.push_back({kLayouts[0], edit});
    // The oldest with plain task texts, converted with the numbering.
    const OldLayout plainTexts = {419, 23, false, 30, 20, false, false};
    // Plain texts with line feeds, tabs, quotes, backslashes, a control character and nulls, where
    // reading a text in the combined pass could differ from reading it in a step of its own.
    for (const char* edit : {
             "",
             "UPDATE WordProc SET WPRDataMemo = ' Murs' || char(10) || 'Enduit lisse  ' WHERE WPRPosOnScreen = 1",
             "UPDATE WordProc SET WPRDataMemo = NULL",
             "UPDATE WordProc SET WPRDataMemo = 'Le \"mur\" \\ droit' || char(9) || 'fin' || char(1), "
             "WPRLabel = 'a\\b' || char(9) || '\"c\"' WHERE WPRPosOnScreen = 2",
         })
        files.push_back({plainTexts, edit});
    // Old minute marks in a text field: what they become in the new field is
    // what the copy checks, as it sets them.
    files.push_back({kLayouts[0], "UPDATE WordProc SET WPRIsAMinute = '0'", "WPRIsAMinute"});
    // With the case before, covers both marks, '0' and '-1', once with rich and once with plain
    // task texts.
    files.push_back({plainTexts, "UPDATE WordProc SET WPRIsAMinute = '-1'", "WPRIsAMinute"});
    auto& steps = database::G().ConversionSteps;
    // A copy, as steps refers to the global map that is changed below.
    const auto own = steps;
    for (const File& file : files) {
        SCOPED_TRACE(file.layout.version);
        SCOPED_TRACE(file.edit);
        const QStringList onePass = converted(file);
        // Stands before the steps are replaced, so leaving the test here does not leave altered
        // steps behind for other tests.
        ASSERT_GT(onePass.size(), 2);
        // The same steps, not the program's own any more, run one after the other.
        for (auto& [id, step] : steps)
            step = [function = step](const QString& path, bool& failed, bool& copyMade) {
                function(path, failed, copyMade);
            };
        EXPECT_EQ(converted(file), onePass);
        // Put back before the next file, whose first conversion has to run with the program's own
        // steps again.
        steps = own;
    }
}

// Covers a file whose minute table needs no rebuilding: the ten fields at positions 32 to 41 go
// back to their defaults where they are, and the other data stays.
TEST_F(Conversion, AMinuteTableAlreadyOfTheCurrentLayoutHasItsTenFieldsEmptiedInPlace)
{
    // A file of that version whose minute table already has every current field.
    MakeOldEstimate(path_, {512, 247, false, database::MinuteFieldCount, 50, true, false});
    const database::TableSpec spec = database::EstimateTableSpec(QStringLiteral("Minute"));
    QStringList settings;
    // The positions at which older files have their ten old fields; here they hold current ones.
    for (int i = 32; i <= 41; ++i) {
        const database::FieldSpec& field = spec.fields[std::size_t(i)];
        const bool text = field.type == dao::dbText || field.type == dao::dbMemo;
        // Each value must differ from the field's default, or the check below would pass without
        // the reset. A boolean therefore takes the opposite of its default: 0 where that is -1,
        // otherwise -1.
        const QString value = text ? QStringLiteral("'x'")
                              : field.type == dao::dbBoolean
                                  ? (field.defaultValue.toInt() == -1 ? QStringLiteral("0") : QStringLiteral("-1"))
                                  : QStringLiteral("7");
        settings << QStringLiteral("\"%1\" = %2").arg(field.name, value);
    }
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path_);
        db.Execute("UPDATE Minute SET " + settings.join(", ") + " WHERE TaskIndex = '0101000000000000'");
        // An index of the wanted name but another key is built again.
        db.TableDefs()[QStringLiteral("Minute")].Indexes().Delete(QStringLiteral("IndexOnTaskAndLine"));
        // Line numbers repeat from task to task, so this index cannot be unique, whereas the one
        // wanted is unique over two fields.
        database::AppendIndexes(db, QStringLiteral("Minute"), {{QStringLiteral("IndexOnTaskAndLine"), {"LineNumber"}}});
        db.Close();
    }
    testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686));
    ASSERT_FALSE(database::UpgradeEstimateFile(path_));

    dao::Database db = dao::DBEngine::OpenDatabase(path_, false, true);
    EXPECT_EQ(Fields(db, "Minute").size(), database::MinuteFieldCount);
    EXPECT_EQ(Indexes(db, "Minute"), QStringList({"IndexOnTaskAndLine"}));
    const dao::Index index = db.TableDefs()[QStringLiteral("Minute")].Indexes()[QStringLiteral("IndexOnTaskAndLine")];
    EXPECT_TRUE(index.Unique());
    EXPECT_EQ(index.Fields().Count(), 2);
    // All nine lines remain, the root's two included, as version 512 is past the numbering that
    // removes them.
    EXPECT_EQ(Scalar(db, "SELECT COUNT(*) FROM Minute").toInt(), 9);
    EXPECT_EQ(
        Scalar(db, "SELECT Quantity FROM Minute WHERE TaskIndex = '0101000000000000' AND LineNumber = 2").toDouble(),
        4.5);
    for (int i = 32; i <= 41; ++i) {
        const database::FieldSpec& field = spec.fields[std::size_t(i)];
        SCOPED_TRACE(field.name.toStdString());
        const QVariant stored = Scalar(db, QStringLiteral("SELECT \"%1\" FROM Minute WHERE TaskIndex = "
                                                          "'0101000000000000' AND LineNumber = 1")
                                               .arg(field.name));
        // A field without a default must be null again; one with a default must hold it, compared
        // as text so that the type of the stored number does not matter.
        EXPECT_EQ(stored.isNull(), field.defaultValue.isNull());
        if (!field.defaultValue.isNull()) {
            EXPECT_EQ(stored.toString(), field.defaultValue.toString());
        }
    }
    db.Close();
}

// Calls one step directly, without the upgrade around it, on a task table that has been emptied.
// Even a root is missing, which the step must report as a failure.
TEST_F(Conversion, TaskTableOfNoTaskFailsItsRestructuring)
{
    MakeOldEstimate(path_, {424, 200, false, 96, 50, false, false});
    dao::Database db = dao::DBEngine::OpenDatabase(path_);
    db.Execute("DELETE FROM WordProc");
    db.Close();
    // Starts as false, so that the true expected below can come only from the step.
    bool failed = false;
    bool copyMade = true;
    testsupport::Ui().expectBox(Text(6569));
    database::RestructureTaskTable(path_, failed, copyMade);
    EXPECT_TRUE(failed);
}

// Checks where a text is cut into lines, each given as its start and the position after its end.
// The line feed belongs to the line it ends, so "un\ndeux" gives 0 to 3 and 3 to 7.
TEST(TaskTexts, LinesAreCutAtLineFeedsAndLongLinesAtTheirLastBlank)
{
    const QString word = QString(9, 'a') + ' ';
    // Blanks stand at 9, 19 and so on. The first line ends at 250, just after the blank at 249, so
    // no word is split.
    const QString longText = word.repeated(30); // 300 characters, blanks every 10
    const QString solid = QString(300, 'b');
    struct Case {
        QString text;
        std::vector<std::pair<int, int>> lines;
    };
    const Case cases[] = {
        {"", {{0, 1}}},
        {"un\ndeux", {{0, 3}, {3, 7}}},
        {"un\n", {{0, 3}}},
        {longText, {{0, 250}, {250, 300}}},
        {solid, {{0, 154}, {153, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        const auto lines = database::CutTaskText(c.text);
        std::vector<std::pair<int, int>> expected = c.lines;
        // Limits the expected ends to the length of the text. Among these cases it changes just
        // the empty text, whose 0 to 1 becomes 0 to 0.
        for (auto& [start, end] : expected)
            end = std::min(end, int(c.text.size()));
        EXPECT_EQ(lines, expected);
    }
}

// Checks the lines read from stored texts of both sorts. Empty lines at the end are dropped, but
// at least one line is left, so "\n\n" gives a single empty one.
TEST(TaskTexts, RecordsOfPlainAndRichTexts)
{
    struct Case {
        QString stored;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}\\f0\\b Gras\\b0\\par \\'e9t\\'e9\\par\\par}",
         {"Gras", "été"}},
        {"{\\rtf1 a\\{b\\}\\\\c\\u8364?d}", {"a{b}\\c€d"}},
        {"ligne\n\n\n", {"ligne"}},
        {"\n\n", {""}},
        // Characters a text document makes line breaks or blanks of.
        {"a\r\nb\rc", {"a", "b", "c"}},
        {QString::fromUtf8("x\u2029y\u2028z"), {"x", "y", "z"}},
        {QString::fromUtf8("10\u00a0m\u00b2"), {QString::fromUtf8("10 m\u00b2")}},
        {"\tà l'été\n", {"\tà l'été"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // No html is passed, so the lines have to come from the stored text itself.
        const auto lines = database::TaskTextLines(c.stored, QString(), "Arial");
        QStringList texts;
        for (const auto& line : lines)
            texts << line.text;
        EXPECT_EQ(texts, c.lines);
    }
}

// Guards the shortcut for plain texts: a character may be taken without a document only if a
// document would give it back unchanged. When the shortcut is to take more characters, they must
// be added here too.
TEST(TaskTexts, PlainTextsTakenWithoutADocumentAreWhatADocumentGivesBack)
{
    // Every character the lines of a plain text take without a text document.
    QString kept = QStringLiteral("\n\t");
    // Runs from the blank to the tilde, leaving out the control character 0x7f.
    for (char16_t c = 0x20; c < 0x7f; ++c)
        kept += QChar(c);
    // Starts at 0xc0, which leaves out the no-break space 0xa0, a character the document turns
    // into an ordinary blank.
    for (char16_t c = 0xc0; c <= 0xff; ++c)
        kept += QChar(c);
    // Line feeds at the beginning and at the end are tried as well, since a document must not drop
    // them.
    for (const QString& text : {kept, kept + "\n\n", "\n" + kept}) {
        QTextDocument document;
        document.setPlainText(text);
        EXPECT_EQ(document.toPlainText(), text);
    }
}

// The stored text has no words of its own, so what is read can come only from the html passed with
// it.
TEST(TaskTexts, RichTextConvertedToHtmlGivesEachLineItsAlignmentAndFont)
{
    const auto lines = database::TaskTextLines(
        "{\\rtf1}",
        "<html><body><p align=\"center\" style=\"font-family:'Times New Roman'; font-size:12pt\"><b>Titre</b></p>"
        "<p align=\"right\"><i>Droite</i></p></body></html>",
        "Arial");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Titre");
    // Centred is 3 and right-aligned is 4.
    EXPECT_EQ(lines[0].alignment, 3);
    EXPECT_TRUE(lines[0].bold);
    EXPECT_EQ(lines[0].fontName, "Times New Roman");
    // Font sizes are kept in twentieths of a point: 12 points give 240.
    EXPECT_EQ(lines[0].fontSize, 240);
    EXPECT_EQ(lines[1].alignment, 4);
    EXPECT_TRUE(lines[1].italic);
    // The bold of the first paragraph must not carry over into the next one.
    EXPECT_FALSE(lines[1].bold);
}
