// The environment workbook taken from another estimate file.
#include "EnvironmentFixture.h"

#include "database/FieldFiles.h"
#include "estimate/environment/EnvironmentLoad.h"
#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFiles.h"
#include "platform/sheet/Workbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace environment {
namespace {

using startup::Text;

// Builds a second estimate file with its own stored environment, scripts the file chooser to
// return it, and checks what the load does to this window's workbook. The page the load starts
// from decides the outcome: a kind page takes the whole workbook, a free sheet takes that sheet
// alone after a question. Cell A1 of sheets 25 and 26 shows where the content comes from, "ici"
// for this window and "autre" for the other file. Hashes taken before and after the load show that
// the files read were not altered; a file that cannot be opened hashes to an empty array.
QByteArray FileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class EnvironmentLoadTest : public EnvironmentTest {
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace(); // the upgrade's
        Open();
        window.book.sheet(25).setText(1, 1, QStringLiteral("ici"));
        window.book.sheet(26).setText(1, 1, QStringLiteral("ici"));
    }

    // Another estimate whose stored environment is this window's one with `change` made.
    QString MakeOther(const QString& name, qint16 priceMode, const std::function<void(sheet::Workbook&)>& change,
                      bool storeWorkbook = true)
    {
        const QString other = testsupport::Home() + name;
        database::CreateEstimateDatabase(other, true, false, false);
        sheet::Workbook book;
        // The copy is taken at the moment of the call: what a test sets in the window earlier is
        // also in the other file, and what it sets later is not.
        book.copyFrom(window.book);
        change(book);
        const QString file = testsupport::Home() + QStringLiteral("other.VTS");
        // The workbook passes through a file because the field is filled from a path. Each call
        // overwrites the same intermediate file, which is no longer needed once stored.
        book.write(file);
        dao::Database db = dao::DBEngine::OpenDatabase(other);
        if (storeWorkbook) {
            dao::Recordset records = db.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
            // Works whether or not the new database already has an environment row: an existing
            // first row is edited, otherwise one is added.
            if (records.RecordCount() > 0) {
                records.MoveFirst();
                records.Edit();
            } else {
                records.AddNew();
            }
            EXPECT_TRUE(database::StoreFileInField(records(u"DataString"), file).isEmpty());
            records(u"CurrentSheet").setValue(qint16(LabourSheet));
            records.Update();
            records.Close();
        }
        // The options are written even when no workbook is stored, so that case differs from a
        // loadable file by the workbook alone. The two words are values the tests look for in the
        // window's options after a whole load.
        estimatefile::WriteEstimateOption(db, QStringLiteral("Envir_Mode"), priceMode);
        estimatefile::WriteEstimateOption(db, QStringLiteral("SecondEnvir_Word"), 0x20);
        estimatefile::WriteEstimateOption(db, QStringLiteral("Third_Word"), 0x100);
        // Closed before returning, because the callers hash the file and load from it straight
        // away.
        db.Close();
        return other;
    }

    // Starts the load from the given page and checks that the scripted answers were all used, so a
    // dialog that fails to appear is caught. The answers must be queued before the call, in the
    // order the load asks for them.
    EnvironLoad Load(int currentSheet)
    {
        window.book.setCurrentSheet(currentSheet);
        const EnvironLoad result = LoadEnvironFromEstimate(window, state);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        return result;
    }

    // Both sheets are changed so that the two kinds of load can be told apart: a whole load brings
    // "autre" to 25 and 26, a sheet load to 25 only.
    static void Mark(sheet::Workbook& book)
    {
        book.sheet(25).setText(1, 1, QStringLiteral("autre"));
        book.sheet(26).setText(1, 1, QStringLiteral("autre"));
    }
};

TEST_F(EnvironmentLoadTest, OnAKindPageTheWholeWorkbookAndItsTabChoicesAreTakenAndTheOtherFileIsUntouched)
{
    // The price mode has to match the window's; a file in another mode is turned down, as the
    // refusal test shows with Dispatch.
    const QString other = MakeOther(QStringLiteral("autre.DEV"), OneCoefficient, Mark);
    const QByteArray before = FileHash(other);
    testsupport::Ui().expectOpenFiles({other});
    ASSERT_EQ(Load(LabourSheet), EnvironLoad::Whole);
    EXPECT_EQ(window.book.sheet(25).text(1, 1), QStringLiteral("autre"));
    EXPECT_EQ(window.book.sheet(26).text(1, 1), QStringLiteral("autre"));
    EXPECT_EQ(window.book.sheetCount(), SheetCount);
    EXPECT_EQ(window.options.SecondEnvirWord, 0x20);
    EXPECT_EQ(window.options.ThirdEnvirWord, 0x100);
    EXPECT_TRUE(window.record);    // stored at the next save
    EXPECT_FALSE(window.unloaded); // written to the working file at the next write-back
    EXPECT_GT(window.saveMarks, 0);
    EXPECT_TRUE(QFile::exists(testsupport::Home() + QStringLiteral("DATALOAD.TMP")));
    EXPECT_EQ(FileHash(other), before);
}

TEST_F(EnvironmentLoadTest, TheRebuildAfterTheLoadIsCaptionedOnTheCoverPanel)
{
    startup::G().LanguageStrings[1012] = QStringLiteral("Reconstruction");
    const QString other = MakeOther(QStringLiteral("autre.DEV"), OneCoefficient, Mark);
    window.panel->setText(QStringLiteral("avant"));
    QStringList shown;
    // The caption is sampled at each refresh of the workbook because it is back to its former text
    // by the time the load returns; looking at the panel afterwards would miss it.
    QObject::connect(&window.book, &sheet::Workbook::refreshNeeded, [&] { shown << window.panel->text(); });
    testsupport::Ui().expectOpenFiles({other});
    ASSERT_EQ(Load(LabourSheet), EnvironLoad::Whole);
    EXPECT_TRUE(shown.contains(Text(1012))) << shown.join(u'|').toStdString();
    EXPECT_EQ(window.panel->text(), QStringLiteral("avant"));
}

TEST_F(EnvironmentLoadTest, OnAFreeSheetYesTakesThatSheetOnlyWithItsReferencesMappedByNumber)
{
    const QString other = MakeOther(QStringLiteral("autre.DEV"), OneCoefficient, [](sheet::Workbook& book) {
        Mark(book);
        // The sheet gets a name this window's workbook does not have, so the formula below
        // resolves after the load only if its reference is carried over by sheet number.
        book.renameSheet(FreeSheet, QStringLiteral("Libre ailleurs"));
        book.sheet(FreeSheet).setNumber(5, 2, 7);
        book.sheet(37).setNumber(1, 1, 3);
        sheet::Sheet& free = book.sheet(25);
        free.setFormula(2, 1, QStringLiteral("'Libre ailleurs'!B5*2"));
        free.setRowHidden(4, 4, true);
        sheet::DrawingObject box;
        box.kind = sheet::DrawingObject::Kind::TextBox;
        box.text = QStringLiteral("note");
        free.addObject(box);
    });
    // Set after the other file was made, so B5 is 7 there and 10 here. The imported formula must
    // give 10*2 = 20; a result of 14 would mean that it still used the other file's value.
    window.book.sheet(FreeSheet).setNumber(5, 2, 10);
    const QString freeName = window.book.sheet(FreeSheet).name();
    // An object already on the sheet, to show that the load replaces the drawings: one object must
    // remain, the imported note, not two.
    window.book.sheet(25).addObject({});
    testsupport::Ui().expectOpenFiles({other}).expectBox(Text(7933), ui::vbYes);
    ASSERT_EQ(Load(25), EnvironLoad::Sheet);
    const sheet::Sheet& free = window.book.sheet(25);
    EXPECT_EQ(free.text(1, 1), QStringLiteral("autre"));
    // Quotes are removed before comparing, so the check does not depend on whether the sheet name
    // is written with them.
    EXPECT_EQ(free.formula(2, 1).remove(QLatin1Char('\'')), freeName + QStringLiteral("!B5*2"));
    EXPECT_DOUBLE_EQ(free.number(2, 1), 20);
    EXPECT_TRUE(free.rowHidden(4));
    ASSERT_EQ(free.objects().size(), 1u);
    EXPECT_EQ(free.objects().front().text, QStringLiteral("note"));
    EXPECT_EQ(window.book.sheet(26).text(1, 1), QStringLiteral("ici"));
    EXPECT_EQ(window.book.sheet(FreeSheet).name(), freeName);
    EXPECT_EQ(window.options.SecondEnvirWord, 0); // the tab choices stay
    EXPECT_TRUE(window.record);
}

TEST_F(EnvironmentLoadTest, RefusedFilesLeaveTheWorkbookAsItWas)
{
    const auto keep = [](sheet::Workbook&) {};
    const QString otherMode = MakeOther(QStringLiteral("mode.DEV"), Dispatch, Mark);
    const QString empty = MakeOther(QStringLiteral("vide.DEV"), OneCoefficient, keep, false);
    const QString asked = MakeOther(QStringLiteral("autre.DEV"), OneCoefficient, Mark);
    // Gives slot 0 the path of the window's own file, which the first case then picks as if it
    // were another estimate.
    startup::G().Estimates.EstimateFileNames[0] = path;
    const struct {
        const char* what;
        QString file;
        int sheet;
        int box;
        int answer;
    } cases[] = {
        {"the open estimate itself", path, LabourSheet, 4098, ui::vbOK},
        {"another price mode", otherMode, 25, 4100, ui::vbOK},
        {"no stored environment", empty, LabourSheet, 4087, ui::vbOK},
        {"the question cancelled", asked, 25, 7933, ui::vbCancel},
    };
    // Compared at the end: neither a refusal nor a cancelled chooser may mark the estimate as
    // needing a save.
    const int marks = window.saveMarks;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = FileHash(c.file);
        testsupport::Ui().expectOpenFiles({c.file}).expectBox(Text(c.box), c.answer);
        EXPECT_EQ(Load(c.sheet), EnvironLoad::Refused);
        EXPECT_EQ(window.book.sheet(25).text(1, 1), QStringLiteral("ici"));
        EXPECT_EQ(window.options.SecondEnvirWord, 0);
        EXPECT_EQ(FileHash(c.file), before);
    }
    // An empty list stands for a chooser closed without a file. This is reported as Cancelled,
    // with no message, unlike the refusals above.
    testsupport::Ui().expectOpenFiles({});
    EXPECT_EQ(Load(25), EnvironLoad::Cancelled);
    EXPECT_EQ(window.saveMarks, marks);
}

TEST_F(EnvironmentLoadTest, AnArchiveIsReadFromAPrivateCopyAndTheCacheCopyOfAnOpenEstimateStays)
{
    const QString plain = MakeOther(QStringLiteral("archive.DEV"), OneCoefficient, Mark);
    const QString archive = testsupport::Home() + QStringLiteral("archive.DVZ");
    ASSERT_TRUE(estimatefile::PackOrUnpackEstimate(plain, archive, {}).isEmpty());
    ASSERT_TRUE(QFile::exists(archive));
    // The archive's cache copy is the working file of an estimate open in slot 1.
    const QString cached = estimatefile::EstimateFiles::Of(archive).CacheCopy();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cached).path()));
    // QFile::copy does not overwrite, so a copy left at this place would make the next line fail.
    QFile::remove(cached);
    ASSERT_TRUE(QFile::copy(archive, cached));
    const QByteArray cacheBefore = FileHash(cached);
    const QByteArray archiveBefore = FileHash(archive);
    auto& e = startup::G().Estimates;
    e.resize(2);
    // Slot 1 now works on the cache copy, so unpacking the archive over it would destroy the state
    // of an open estimate. The hash check below would show that.
    e.EstimateSlotInUse[1] = true;
    e.EstimateFileNames[1] = cached;

    testsupport::Ui().expectOpenFiles({archive});
    ASSERT_EQ(Load(LabourSheet), EnvironLoad::Whole);
    EXPECT_EQ(window.book.sheet(25).text(1, 1), QStringLiteral("autre"));
    EXPECT_EQ(FileHash(cached), cacheBefore);
    EXPECT_EQ(FileHash(archive), archiveBefore);
    EXPECT_FALSE(
        QFile::exists(testsupport::Home() + QStringLiteral("archive.DEV"))); // packed away, not unpacked beside
}

TEST_F(EnvironmentLoadTest, AWorkbookThatCannotBeReadBringsBackTheOneSetAside)
{
    const QString other = MakeOther(QStringLiteral("autre.DEV"), OneCoefficient, Mark);
    {
        // The stored workbook replaced by a damaged one: the first half of a workbook file.
        const QString junk = testsupport::Home() + QStringLiteral("junk.VTS");
        window.book.write(junk);
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
        file.close();
        dao::Database db = dao::DBEngine::OpenDatabase(other);
        // The row is known to exist, since MakeOther has just stored a workbook in it, so it is
        // edited without testing the count.
        dao::Recordset records = db.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
        records.MoveFirst();
        records.Edit();
        ASSERT_TRUE(database::StoreFileInField(records(u"DataString"), junk).isEmpty());
        records.Update();
        records.Close();
        db.Close();
    }
    // Both kinds of load are tried in turn on the same window. The second starts from the workbook
    // brought back by the first, so it also shows that the restored one is still usable.
    for (const int sheetNumber : {int(LabourSheet), 25}) {
        SCOPED_TRACE(sheetNumber);
        window.unloaded = false; // a change since the last write-back
        testsupport::Ui().expectOpenFiles({other});
        if (sheetNumber == 25)
            testsupport::Ui().expectBox(Text(7933), ui::vbYes);
        // Queued after the question, because on sheet 25 the user confirms first and the
        // unreadable workbook is found only then.
        testsupport::Ui().expectBox(Text(3879));
        EXPECT_EQ(Load(sheetNumber), EnvironLoad::Restored);
        EXPECT_EQ(window.book.sheet(25).text(1, 1), QStringLiteral("ici"));
        EXPECT_EQ(window.book.sheetCount(), SheetCount);
    }
}

} // namespace
} // namespace environment
