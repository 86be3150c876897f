// An estimate saved by the program in another language: opened here, the formulas of its
// workbooks name the program's variables in French and compute the same values; names
// built from data with the other language's prefixes, and the old names, are gone.
#include "EstimateFilesFixture.h"

#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QFile>

using namespace mainwindowtest;

namespace {

using startup::Text;

// Saves an estimate through the toolbar, rewrites the language recorded in its database, then
// opens it again and looks at the formulas and defined names of its first sheet. Both tests follow
// that path: the workbook is edited in an open window, saved and closed, SaveLanguage turns the
// archive into a database with the wanted language, and OpenWindow loads that database. One test
// expects English names to become French ones, the other expects nothing to change for French or
// for an unknown language.
class FormulaLanguage : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        // Both lists, French and English, are copied from beside the test executable into the
        // folder that ProgramFolder names at this point, so the copy comes after the set-up steps
        // above.
        for (const char* list : {"TRVariablesFR.dll", "TRVariablesEN.dll"})
            QFile::copy(QCoreApplication::applicationDirPath() + "/" + list, startup::G().ProgramFolder + list);
    }
    // The saved archive unpacked, its language changed; the database's path.
    static QString SaveLanguage(const QString& archive, const QString& language)
    {
        EXPECT_EQ(estimatefile::PackOrUnpackEstimate({}, archive, estimatefile::KillArchive), "");
        const QString path = estimatefile::SiblingPath(archive, ".DEV");
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // An UPDATE changes only a row that already exists, so this relies on the saved estimate
        // having its Last_Language_Used row.
        db.Execute("UPDATE OptionsTextTable SET OptionTextValue = ? WHERE OptionTextLabel = 'Last_Language_Used'",
                   {language});
        // Closed before the path is returned, because the caller opens the same database next.
        db.Close();
        return path;
    }
};

TEST_F(FormulaLanguage, AnEstimateSavedInEnglishOpensWithItsFormulasNamingTheFrenchVariables)
{
    const QString archive = Archive();
    {
        estimatewindow::Poste& w = OpenWindowIn(archive, "A");
        sheet::Workbook& environ = w.F1Book1(1)->workbook();
        sheet::Sheet& first = environ.sheet(1);
        first.setFormula(60, 1, "LEN(Estimate_File)*2");
        // Neither part may be translated: the first is quoted text, the second a longer name that
        // merely begins with a variable's name.
        first.setFormula(60, 2, "\"Estimate_File\"&Estimate_File_Old");
        environ.defineName("SUP_ACME", "12");
        environ.defineName("Print_Area", "Sheet1!$A$1:$B$2");
        environ.defineName("Estimate_File", "\"ancien\"");
        static_cast<startup::EstimateWindowBase&>(w).SetNeedToSave();
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Save"));
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Fermerdevis"));
        // The estimate must be closed before SaveLanguage unpacks its archive and edits the
        // database.
        ASSERT_EQ(OpenCount(), 0);
    }
    const QString path = SaveLanguage(archive, "English");

    // The box is queued before the opening that shows it; the empty pending list afterwards proves
    // it appeared.
    testsupport::Ui().expectBox(Text(1339));
    estimatewindow::Poste& w = OpenWindow(path);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    sheet::Workbook& environ = w.F1Book1(1)->workbook();
    const sheet::Sheet& first = environ.sheet(1);
    EXPECT_EQ(first.formula(60, 1), "LEN(Fichier_Devis)*2");
    EXPECT_EQ(first.formula(60, 2), "\"Estimate_File\"&Estimate_File_Old");
    environ.recalc();
    const QString file = startup::GetEstimateFileName(w.QuotationID);
    // Twice the length of the file name without its folder: a name of 12 characters gives 24.
    EXPECT_EQ(first.number(60, 1), 2.0 * startup::GetFileNamePart(file).size());
    EXPECT_TRUE(environ.nameDefinition("SUP_ACME").isEmpty()) << "a name built from data in English";
    EXPECT_TRUE(environ.nameDefinition("Estimate_File").isEmpty());
    // Print_Area is neither a prefixed name nor a variable's, so it survives the clean-up that
    // removes the other two.
    EXPECT_FALSE(environ.nameDefinition("Print_Area").isEmpty());
}

TEST_F(FormulaLanguage, AnEstimateInTheProgramsLanguageOrAnUnknownOneKeepsItsFormulas)
{
    for (const char* language : {"French", "Klingon"}) {
        const QString archive = Archive(language);
        {
            estimatewindow::Poste& w = OpenWindowIn(archive, "A");
            w.F1Book1(1)->workbook().sheet(1).setFormula(60, 1, "LEN(Estimate_File)");
            w.F1Book1(1)->workbook().defineName("SUP_ACME", "12");
            static_cast<startup::EstimateWindowBase&>(w).SetNeedToSave();
            ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Save"));
            ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Fermerdevis"));
        }
        const QString path = SaveLanguage(archive, language);
        // The unknown language brings up the same box as English does, yet the formulas and names
        // below stay as saved.
        if (QString(language) != "French")
            testsupport::Ui().expectBox(Text(1339));
        estimatewindow::Poste& w = OpenWindow(path);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << language;
        EXPECT_EQ(w.F1Book1(1)->workbook().sheet(1).formula(60, 1), "LEN(Estimate_File)") << language;
        EXPECT_EQ(w.F1Book1(1)->workbook().nameDefinition("SUP_ACME"), "12") << language;
    }
}

} // namespace
