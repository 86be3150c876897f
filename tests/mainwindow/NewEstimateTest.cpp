/*
 * Checks what the New command does from the user's answers to the estimate left open on disk and
 * in a window. A test writes the list of models, queues the answers to the file dialogs and
 * message boxes, then sends the menu or toolbar command and looks at the open windows, the files
 * and the global state. Answers must be queued before the command, because it asks its questions
 * while it runs. The model and sample choosers are modal dialogs, answered through the global
 * RunModal handler instead. The opening of samples, the first start's model list and the
 * management tables of a model are covered as well.
 */
#include "EstimateFilesFixture.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/DefaultEstimates.h"
#include "estimatefile/EstimateFiles.h"
#include "mainwindow/NewEstimate.h"
#include "mainwindow/SampleEstimates.h"
#include "platform/shell/Folders.h"
#include "startup/UserSettingsFolder.h"
#include "startup/MainSettings.h"
#include "toolbars/UserInterfaceSettings.h"
#include "startup/ArchiveComment.h"
#include "startup/GeneralUtilities.h"
#include "startup/MainSettings.h"
#include "startup/TextFiles.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

using namespace mainwindow;
using namespace mainwindowtest;
using startup::Text;
using testsupport::Ui;

namespace {

// Gives each test a jobs folder to save into and helpers to list models and answer their chooser.
// Tests compare the whole content of that folder, so nothing else should be written there.
class NewEstimateTest : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        QDir().mkpath(Jobs());
    }
    void TearDown() override
    {
        // The handler is global and would otherwise answer the dialogs of a later test with this
        // test's choice.
        database::G().RunModal = nullptr;
        EstimateFilesTest::TearDown();
    }
    // The shipped model, listed alone or with others in DefaultEstimates.ini.
    QString Model()
    {
        // The path is returned even if writing fails: EXPECT is used because ASSERT cannot stand
        // in a function that returns a value.
        const QString path = testsupport::Home() + "models/Modele.dvz";
        EXPECT_TRUE(WriteShippedEstimate(ShippedEstimate::Model, path));
        return path;
    }
    void ListModels(const QStringList& lines)
    {
        // Lines end with CR LF, the last one too, so two models a and b give "a\r\nb\r\n" and an
        // empty list gives a single blank line.
        testsupport::WriteFile(estimatefile::DefaultEstimatesFile(), lines.join("\r\n").toUtf8() + "\r\n");
    }
    // Answers the model chooser: the row of `path`, "" for no model, or Cancel.
    void ChooseInMasterEstimates(const QString& answer)
    {
        // The answer is captured by value since the handler runs later, when the command opens the
        // dialog and this function has long returned. The cast to a reference throws if a dialog
        // of another type is shown.
        database::G().RunModal = [answer](QDialog& dialog) {
            auto& chooser = dynamic_cast<MasterEstimates&>(dialog);
            // The timer's work is called directly, as this handler runs no event loop that would
            // fire it. It comes before the rows are searched.
            chooser.Timer1_Timer();
            if (answer == "CANCEL")
                return chooser.CancelButton->click();
            if (answer.isEmpty())
                return chooser.NoModelButton->click();
            // Column 1 is matched against the whole path, so a partial name finds nothing. A
            // failed ASSERT leaves only this handler, not the test, and then no button is clicked.
            const auto rows = chooser.ListView1->findItems(answer, Qt::MatchExactly, 1);
            ASSERT_EQ(rows.size(), 1);
            chooser.ListView1->setCurrentItem(rows.first());
            chooser.OKButton->click();
        };
    }
    QString Jobs() const { return testsupport::Home() + "jobs/"; }
    // Tells a blank estimate from a copied model: the tests expect exactly 2 for the first and
    // more than 2 for the second.
    int TaskCount(int slot) const { return int(Window(slot)->Tree.count()); }
};

TEST_F(NewEstimateTest, WithoutModelAnEmptyEstimateOpensUnderTheChosenName)
{
    // The typed name ends in .DEV while the file made ends in .dvz: the command replaces this
    // extension.
    Ui().expectSaveFile(Jobs() + "Chantier.DEV");
    frame->MnuFileItem_Click(1);

    // The user's file is an archive from the start, as the recent list names it.
    ASSERT_EQ(OpenCount(), 1);
    // The slot of the new estimate is the index for its window, its user file, its working file
    // and the per-estimate flags.
    const int slot = startup::G().CurrentQuotationID;
    EXPECT_EQ(UserFile(slot), Jobs() + "Chantier.dvz");
    EXPECT_TRUE(startup::G().Estimates.EstimateIsZipped[std::size_t(slot)]);
    // An open estimate has two paths: the archive the user chose and the working file in the cache
    // folder. Only the archive may appear among the jobs.
    EXPECT_TRUE(estimatefile::IsInsideCacheFolder(Working(slot)));
    EXPECT_EQ(testsupport::Files(Jobs()), QStringList({"Chantier.dvz"}));
    EXPECT_EQ(toolbars::ReadRecentFiles().first().compare(UserFile(slot), Qt::CaseInsensitive), 0);
    EXPECT_EQ(TaskCount(slot), 2); // the first rows of a new estimate
    EXPECT_EQ(Window(slot)->TaskCurrentlyOpen, "");
    EXPECT_FALSE(startup::G().DefaultEstimatePending);
    EXPECT_FALSE(startup::G().OperationRunning);
}

// The new archive keeps an extension the user typed, else gets the one the
// program writes everywhere; the name keeps its letters as typed.
TEST_F(NewEstimateTest, TheNewArchiveIsNamedAsTypedWithTheProgramsExtension)
{
    const QString model = Model();
    // A name without extension gets .dvz, a typed .DVZ stays in capitals, and .dev is replaced, so
    // "Cave.dev" becomes "Cave.dvz". Both ways of making an estimate, blank and from a model, must
    // follow this.
    const struct {
        bool fromModel;
        const char* typed;
        const char* made;
    } cases[] = {
        {false, "Salle de bains", "Salle de bains.dvz"},
        {false, "Garage.DVZ", "Garage.DVZ"},
        {true, "salle d'EAU", "salle d'EAU.dvz"},
        {true, "Cave.dev", "Cave.dvz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // With one model or none listed no chooser is shown, so these rounds need no RunModal
        // handler.
        ListModels(c.fromModel ? QStringList{model} : QStringList{});
        Ui().expectSaveFile(Jobs() + c.typed);
        frame->MnuFileItem_Click(1);
        ASSERT_EQ(OpenCount(), 1);
        EXPECT_EQ(UserFile(startup::G().CurrentQuotationID), Jobs() + c.made);
        EXPECT_EQ(testsupport::Files(Jobs()), QStringList({c.made}));
        // Marks the estimate as having nothing to save; no answer is queued here for a question on
        // closing.
        CurrentWindow()->NeedToSave = false;
        // Index 3 of the window's File menu closes the estimate, as the count of 0 below confirms.
        qint16 close = 3;
        static_cast<startup::EstimateWindowBase&>(*CurrentWindow()).MnuFileItem_Click(close);
        ASSERT_EQ(OpenCount(), 0);
        // The next round expects its own file alone in the folder.
        QFile::remove(Jobs() + c.made);
    }
}

TEST_F(NewEstimateTest, ASingleListedModelIsCopiedAndOpenedWithoutAChooser)
{
    const QString model = Model();
    // A listed line holds the model's path, then "/;/", then a caption. Only the path must come
    // back in DefaultEstimateFile.
    ListModels({model + "/;/Installation electrique"});
    Ui().expectSaveFile(Jobs() + "Maison.DEV");
    frame->MnuFileItem_Click(1);

    ASSERT_EQ(OpenCount(), 1);
    const int slot = startup::G().CurrentQuotationID;
    EXPECT_EQ(UserFile(slot), Jobs() + "Maison.dvz"); // a model archive makes an archive
    // The cache must lead from the user's archive back to the very working file the window has
    // open.
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(Jobs() + "Maison.dvz")), Working(slot));
    EXPECT_GT(TaskCount(slot), 2);
    // Unlike a blank estimate, one made from a model leaves this flag set when the command ends.
    EXPECT_TRUE(startup::G().DefaultEstimatePending);
    EXPECT_EQ(startup::G().DefaultEstimateFile, model);
}

// An estimate made from the shipped model is a French quotation: its bordereau
// ends with the VAT at today's rate and the total with VAT.
TEST_F(NewEstimateTest, AnEstimateFromTheModelShowsTheVatAndTheTotalWithVat)
{
    ListModels({Model() + "/;/Installation electrique"});
    Ui().expectSaveFile(Jobs() + "Maison.DEV");
    frame->MnuFileItem_Click(1);

    ASSERT_EQ(OpenCount(), 1);
    estimatewindow::Poste& window = *CurrentWindow();
    EXPECT_DOUBLE_EQ(window.Options.TVADouble, 20);
    const sheet::Sheet& bill = window.EstimateBook().sheet(2);
    // Row 1, column 13 of the bordereau holds the row number of the total before VAT. The VAT and
    // the total with VAT are on the two rows after it.
    const int total = int(bill.number(1, 13));
    ASSERT_GT(total, 3);
    EXPECT_EQ(bill.text(total, 2), Text(4801) + "EUR)");
    EXPECT_EQ(bill.text(total + 1, 2), Text(6218) + "20 %)");
    EXPECT_EQ(bill.text(total + 2, 2), Text(4805) + "EUR)");
    // The cost and selling columns each carry their VAT and total with VAT.
    for (const int column : {6, 9}) {
        SCOPED_TRACE(column);
        // With 1000 before VAT, the next row must show 200 and the one after 1200. The VAT is
        // rounded to 2 decimals before it is added.
        const double beforeVat = bill.number(total, column);
        EXPECT_DOUBLE_EQ(bill.number(total + 1, column), startup::RoundToDecimals(beforeVat * 0.2, 2));
        EXPECT_DOUBLE_EQ(bill.number(total + 2, column), beforeVat + bill.number(total + 1, column));
    }
    // Columns full of zeros would satisfy the equalities above, so one real amount is required.
    EXPECT_GT(bill.number(total + 1, 6), 0);
}

TEST_F(NewEstimateTest, TheChooserPicksAModelOrNoneOrCancels)
{
    const QString model = Model();
    // More than one listed model is what brings up the chooser. The second path is only listed
    // here, its file is not written.
    ListModels({model + "/;/Electricite", "", testsupport::Home() + "models/Other.dvz"});
    startup::G().MasterEstimatesEditable = true;

    // Cancel: nothing is made, no file is asked.
    ChooseInMasterEstimates("CANCEL");
    frame->MnuFileItem_Click(1);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_EQ(startup::G().DialogReply, "");

    ChooseInMasterEstimates(model);
    Ui().expectSaveFile(Jobs() + "Avec.DEV");
    frame->MnuFileItem_Click(1);
    ASSERT_EQ(OpenCount(), 1);
    EXPECT_GT(TaskCount(startup::G().CurrentQuotationID), 2);

    ChooseInMasterEstimates("");
    Ui().expectSaveFile(Jobs() + "Sans.DEV");
    frame->MnuFileItem_Click(1);
    // The first estimate stays open, and the new one takes a slot of its own and becomes current.
    ASSERT_EQ(OpenCount(), 2);
    EXPECT_EQ(UserFile(startup::G().CurrentQuotationID), Jobs() + "Sans.dvz");
    EXPECT_EQ(TaskCount(startup::G().CurrentQuotationID), 2);
}

TEST_F(NewEstimateTest, ModelsThatCannotBeUsed)
{
    // A database model is refused before anything is asked.
    ListModels({testsupport::Home() + "models/Old.DEV"});
    // No file dialog is queued, as the refusal has to come first.
    Ui().expectBox(Text(6147));
    frame->MnuFileItem_Click(1);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(startup::G().OperationRunning);

    // A model that is gone: No makes nothing, Yes an empty estimate.
    ListModels({testsupport::Home() + "models/Gone.dvz"});
    // The order of the questions matters: the file name is asked first, and the missing model is
    // reported after it.
    Ui().expectSaveFile(Jobs() + "Refus.DEV").expectBox(Text(7856), ui::vbNo);
    frame->MnuFileItem_Click(1);
    EXPECT_EQ(OpenCount(), 0);
    Ui().expectSaveFile(Jobs() + "Vide.DEV").expectBox(Text(7856), ui::vbYes);
    frame->MnuFileItem_Click(1);
    ASSERT_EQ(OpenCount(), 1);
    EXPECT_EQ(TaskCount(startup::G().CurrentQuotationID), 2);
}

TEST_F(NewEstimateTest, AnExistingNameIsReplacedOnlyWhenTheUserAgrees)
{
    // Both files share the base name. Typing the .DEV name must also protect the .DVZ archive,
    // since the new estimate is written as an archive.
    testsupport::WriteFile(Jobs() + "Ancien.DEV", "old database");
    testsupport::WriteFile(Jobs() + "Ancien.DVZ", "old archive");
    Ui().expectSaveFile(Jobs() + "Ancien.DEV").expectBox(Text(2092), ui::vbNo);
    frame->MnuFileItem_Click(1);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_EQ(testsupport::ReadFile(Jobs() + "Ancien.DVZ"), "old archive");

    // One question; both go before the new estimate is made.
    Ui().expectSaveFile(Jobs() + "Ancien.DEV").expectBox(Text(2092), ui::vbYes);
    frame->MnuFileItem_Click(1);
    ASSERT_EQ(OpenCount(), 1);
    // The exact list proves that both old files are gone: on a case-sensitive disk a remaining
    // Ancien.DVZ would be listed beside Ancien.dvz.
    EXPECT_EQ(testsupport::Files(Jobs()), QStringList({"Ancien.dvz"}));
    EXPECT_EQ(UserFile(startup::G().CurrentQuotationID), Jobs() + "Ancien.dvz");
}

TEST_F(NewEstimateTest, NamesThatAreRefused)
{
    // In the temporary folder.
    Ui().expectSaveFile(startup::G().TempFolder + "Temp.DEV").expectBox(Text(3153));
    frame->MnuFileItem_Click(1);
    EXPECT_EQ(OpenCount(), 0);

    // The name of an estimate open in a window.
    Ui().expectSaveFile(Jobs() + "Ouvert.DEV");
    frame->MnuFileItem_Click(1);
    ASSERT_EQ(OpenCount(), 1);
    // The open estimate is Ouvert.dvz, so the refusal must hold although the typed extension
    // differs in case.
    Ui().expectSaveFile(Jobs() + "Ouvert.DVZ").expectBox(Text(5165));
    frame->MnuFileItem_Click(1);
    EXPECT_EQ(OpenCount(), 1);

    // Cancel of the file dialog.
    Ui().expectSaveFile("");
    frame->MnuFileItem_Click(0);
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_FALSE(startup::G().OperationRunning);
}

TEST_F(NewEstimateTest, WithoutAFileDialogTheEstimateGoesToTheTemporaryFolder)
{
    // With this flag the command picks the name itself, so no file dialog is queued.
    startup::G().SkipNewEstimateFileDialog = true;
    frame->MnuFileItem_Click(1);
    ASSERT_EQ(OpenCount(), 1);
    const QString user = UserFile(startup::G().CurrentQuotationID);
    // TempFolder ends with a slash, which absolutePath() leaves out.
    EXPECT_EQ(QFileInfo(user).absolutePath() + "/", startup::G().TempFolder);
    // The generated name carries six digits between two tildes, as in "~123456~".
    EXPECT_TRUE(QFileInfo(user).fileName().contains(QRegularExpression("^VirazevuTempFile~\\d{6}~\\.dvz$")))
        << user.toStdString();

    // A second one at once (within the same second) gets a name of its own.
    frame->MnuFileItem_Click(1);
    ASSERT_EQ(OpenCount(), 2);
    EXPECT_NE(UserFile(startup::G().CurrentQuotationID), user);
}

// Estimates never saved lie in the temporary folder; the Open, New and Save As
// dialogs still start in the estimates folder, which the settings keep.
TEST_F(NewEstimateTest, FileDialogsStartInTheEstimatesFolder)
{
    startup::Globals& g = startup::G();
    g.EstimatesFolder = Jobs();
    g.MenusReady = true;
    // Reads the most recent dialog, so it must be called right after the command being checked,
    // and only once a dialog has been shown.
    const auto startFolder = [] { return Ui().shownFileDialogs().last().folder; };

    g.SkipNewEstimateFileDialog = true;
    frame->SSToolBarsMDITR_ToolClick("ID_NouveauDevis");
    // Put back at once, or the New commands below would show no dialog to check.
    g.SkipNewEstimateFileDialog = false;
    ASSERT_EQ(OpenCount(), 1);
    // The checks below mean something only while the current estimate lies in the temporary
    // folder.
    ASSERT_TRUE(estimatefile::IsEstimateInTempFolder());

    // The dialogs are all cancelled, so the temporary estimate stays current for Open, New and
    // Save As alike.
    Ui().expectOpenFiles({});
    frame->SSToolBarsMDITR_ToolClick("ID_Open");
    EXPECT_EQ(startFolder(), Jobs());
    Ui().expectSaveFile("");
    frame->SSToolBarsMDITR_ToolClick("ID_NouveauDevis");
    EXPECT_EQ(startFolder(), Jobs());
    Ui().expectSaveFile("");
    frame->SSToolBarsMDITR_ToolClick("ID_SAVE_AS");
    EXPECT_EQ(startFolder(), Jobs());
    // The estimates folder is the second line of the main settings file, index 1.
    EXPECT_EQ(startup::ReadTextLines(startup::MainSettingsFile())->value(1), Jobs());

    // An estimate opened from another folder makes it the estimates folder.
    const QString elsewhere = testsupport::Home() + "Chantiers/Ecole.dvz";
    ASSERT_TRUE(WriteShippedEstimate(ShippedEstimate::Sample, elsewhere));
    Open(elsewhere);
    ASSERT_EQ(OpenCount(), 2);
    Ui().expectSaveFile("");
    frame->SSToolBarsMDITR_ToolClick("ID_NouveauDevis");
    EXPECT_EQ(startFolder(), testsupport::Home() + "Chantiers/");
}

TEST_F(NewEstimateTest, SamplesOpenAsTemporaryCopies)
{
    // No sample: the chooser beeps and closes; nothing opens.
    database::G().RunModal = [](QDialog& dialog) { dynamic_cast<SampleEstimate&>(dialog).Timer1_Timer(); };
    // The counter keeps running, so the test compares it with its earlier value.
    const int beeps = Ui().beeps();
    startup::G().MenusReady = true;
    frame->SSToolBarsMDITR_ToolClick("ID_Opensampleestimate");
    EXPECT_EQ(Ui().beeps(), beeps + 1);
    EXPECT_EQ(OpenCount(), 0);

    // The chooser finds the sample in the program folder under its shipped name.
    const QString sample = startup::G().ProgramFolder + ShippedEstimateName(ShippedEstimate::Sample);
    ASSERT_TRUE(WriteShippedEstimate(ShippedEstimate::Sample, sample));
    database::G().RunModal = [](QDialog& dialog) {
        auto& chooser = dynamic_cast<SampleEstimate&>(dialog);
        chooser.Timer1_Timer();
        ASSERT_EQ(chooser.List1->count(), 1);
        chooser.OKButton->click();
    };
    frame->SSToolBarsMDITR_ToolClick("ID_Opensampleestimate");
    ASSERT_EQ(OpenCount(), 1);
    const QString user = UserFile(startup::G().CurrentQuotationID);
    // The window works on a copy with a generated name, not on the file in the program folder.
    EXPECT_TRUE(QFileInfo(user).fileName().startsWith("VirazevuSample~")) << user.toStdString();
    EXPECT_EQ(QFileInfo(user).absolutePath() + "/", startup::G().TempFolder);
    EXPECT_EQ(startup::GetCommentInZip(sample), ""); // the shipped file is never touched
    EXPECT_EQ(startup::G().DialogParam1, "");
}

} // namespace

namespace {

// A first start lists the shipped model, which the New command then uses.
TEST_F(NewEstimateTest, AFirstStartListsTheShippedModel)
{
    // The order counts: the old settings go first, the defaults are installed and loaded, and only
    // then is the model list migrated and read.
    QFile::remove(startup::G().UserSettingsFolder + "TRWINV6.INI");
    startup::InstallDefaultSettingsFile();
    startup::LoadMainSettings();
    MigrateModelList();
    const QList<estimatefile::DefaultEstimate> models = estimatefile::ReadDefaultEstimates();
    ASSERT_EQ(models.size(), 1);
    EXPECT_EQ(models.first().path, shell::RunningProgramFolder() + QString::fromUtf8(ShippedModelsFolder) +
                                       ShippedEstimateName(ShippedEstimate::Model));

}

} // namespace

namespace {

// A model that carries a management record: the new estimate made from it starts without one.
TEST_F(NewEstimateTest, ANewEstimateStartsWithoutItsModelsManagementRecord)
{
    const QString model = Model();
    // Unpacks the model into its .DEV database so that records can be added with SQL; the archive
    // is made again below.
    ASSERT_EQ(estimatefile::PackOrUnpackEstimate({}, model, estimatefile::KillArchive), "");
    const QString modelBase = estimatefile::SiblingPath(model, ".DEV");
    {
        // The block ends the database object's life before the file is packed.
        dao::Database db = dao::DBEngine::OpenDatabase(modelBase);
        // One row in each of the two tables is enough, as the final check asks only whether any
        // row is left.
        db.Execute("INSERT INTO ManagementQuotationTable ([QUO-QuotationNumber], [QUO-Database]) "
                   "VALUES ('D-7', '/office/Devis.TRC')");
        db.Execute("INSERT INTO ManagementVersionTable ([VS-VersionNumber]) VALUES (1)");
        db.Close();
    }
    ASSERT_EQ(estimatefile::PackOrUnpackEstimate(modelBase, QString(), QString()), "");
    // Packing may name the archive Modele.DVZ while the list uses Modele.dvz. Where case matters
    // these are two paths, so the file is renamed to the listed one.
    if (const QString packed = estimatefile::SiblingPath(modelBase, ".DVZ"); packed != model) {
        ASSERT_TRUE(QFile::rename(packed, model));
    }
    // Without the file the command would ask about a missing model, and a blank estimate would
    // prove nothing here.
    ASSERT_TRUE(QFileInfo::exists(model));
    ListModels({model + "/;/Installation electrique"});
    Ui().expectSaveFile(Jobs() + "Maison.DEV");
    frame->MnuFileItem_Click(1);

    ASSERT_EQ(OpenCount(), 1);
    // Queries the database the new window has open, not the model's.
    const dao::Database& db = Window(startup::G().CurrentQuotationID)->WPRObject;
    for (const char* table : {"ManagementQuotationTable", "ManagementVersionTable"})
        EXPECT_TRUE(db.OpenRecordset(QString("SELECT 1 FROM ") + table, {}, dao::dbOpenSnapshot).EOF_()) << table;
}

} // namespace
