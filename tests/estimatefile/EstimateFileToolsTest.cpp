/*
 * Runs the file tools against real files in the test's home: deleting a chosen data file, telling
 * a temporary estimate, copying with a status text and building sibling or archive names. Dialog
 * choices and box answers are queued in Ui() before the call that uses them. The open estimate
 * lives in startup::G() and the status callbacks in StatusHooks(), both shared between tests.
 */
#include "TestSupport.h"

#include "estimatefile/EstimateFileTools.h"
#include "platform/shell/FileLock.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace estimatefile;
using startup::Text;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

// Fills slot 0 and makes it current, for functions that take no slot, such as
// IsEstimateInTempFolder. Neither path needs to exist on disk.
void OpenEstimate(const QString& working, const QString& original)
{
    startup::G().Estimates.EstimateSlotInUse[0] = true;
    startup::G().Estimates.EstimateFileNames[0] = working;
    startup::G().Estimates.EstimateOriginalFileNames[0] = original;
    startup::G().CurrentQuotationID = 0;
}

TEST(EstimateFileToolsTest, DeletingADataFileAsksAndRefusesAnOpenEstimate)
{
    const QString open = Home() + "Estimates/Ouvert.dev";
    const QString other = Home() + "Estimates/Ancien.DEV";
    WriteFile(open, "open");
    WriteFile(other, "old");
    OpenEstimate(Home() + "Cache/CacheTRV/Ouvert~1.dev", open);

    // The chosen file is the original name, not the working copy in the cache, so the refusal has
    // to compare with the original.
    Ui().expectOpenFiles({open}).expectBox(Text(2606) + "\n\n" + Text(2796));
    EXPECT_FALSE(DeleteChosenDataFile());
    EXPECT_TRUE(QFileInfo::exists(open));

    Ui().expectOpenFiles({other}).expectBox(Text(2651) + " " + other + " ?", ui::vbNo);
    EXPECT_FALSE(DeleteChosenDataFile());
    EXPECT_TRUE(QFileInfo::exists(other));

    // The next dialog starts in the folder of the file chosen last.
    Ui().expectOpenFiles({other}).expectBox(Text(2651), ui::vbYes).expectBox(Text(777));
    EXPECT_TRUE(DeleteChosenDataFile());
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(Ui().shownFileDialogs().last().folder, Home() + "Estimates/");

    // An empty choice returns false without any box.
    Ui().expectOpenFiles({});
    EXPECT_FALSE(DeleteChosenDataFile());
}

TEST(EstimateFileToolsTest, TemporaryFolderTest)
{
    startup::G().TempFolder = Home() + "Temp/";
    QDir().mkpath(Home() + "Temp/Sub");
    QDir().mkpath(Home() + "TempOther");
    // TempOther starts with the same letters as Temp, so a comparison without the closing slash
    // would wrongly accept it. An empty file name counts as temporary.
    const std::pair<QString, bool> cases[] = {
        {Home() + "Temp/Nouveau.dev", true},
        {Home() + "Temp/Sub/Nouveau.dev", true},
        {Home() + "TempOther/Devis.dvz", false},
        {Home() + "Estimates/Devis.dvz", false},
        {"", true},
    };
    for (const auto& [file, inTemp] : cases) {
        OpenEstimate(file, "");
        EXPECT_EQ(IsEstimateInTempFolder(), inTemp) << file.toStdString();
    }
    // Without a temporary folder even a file under Estimates counts as temporary.
    startup::G().TempFolder.clear();
    OpenEstimate(Home() + "Estimates/Devis.dvz", "");
    EXPECT_TRUE(IsEstimateInTempFolder());
}

TEST(EstimateFileToolsTest, CopyWithStatusPutsThePanelBackAndRefusesALockedTarget)
{
    QStringList panel;
    bool timer = false;
    StatusHooks().PanelText = [] { return QStringLiteral("Prêt"); };
    StatusHooks().SetPanelText = [&](const QString& t) { panel << t; };
    StatusHooks().SetTimerEnabled = [&](bool on) { timer = on; };

    const QString source = Home() + "a.dvz";
    const QString target = Home() + "Estimates/b.dvz";
    WriteFile(source, "new");
    WriteFile(target, "old");
    EXPECT_TRUE(CopyFileWithStatus(source, target));
    EXPECT_EQ(ReadFile(target), "new");
    // Exactly two texts are set: the copying text, then the one PanelText returned beforehand.
    EXPECT_EQ(panel, QStringList({Text(2258), "Prêt"}));
    EXPECT_TRUE(timer);

    WriteFile(source, "newer");
    shell::FileLock held;
    ASSERT_TRUE(held.lock(target, shell::FileLock::Mode::Shared));
    startup::FileFailure failure;
    // Cleared so that the last timer check proves the failing call itself switched it on again.
    timer = false;
    EXPECT_FALSE(CopyFileWithStatus(source, target, &failure));
    EXPECT_NE(failure.number, 0);
    EXPECT_EQ(ReadFile(target), "new");
    // After a failure the copying text is still the last one set.
    EXPECT_EQ(panel.last(), Text(2258));
    EXPECT_TRUE(timer);
    // The hooks refer to the local panel and timer, so they must go before those do.
    StatusHooks() = {};
}

TEST(EstimateFileToolsTest, SiblingFilesKeepTheirOwnCase)
{
    WriteFile(Home() + "E/Devis.bak", "x");
    // A file already on disk gives its own spelling, here .bak. Otherwise the new extension
    // follows the case of the old one: .DEV gives .DVZ and .dev gives .dvz. The base name must
    // match in case too, so devis does not find Devis.bak.
    EXPECT_EQ(SiblingPath(Home() + "E/Devis.DEV", ".BAK"), Home() + "E/Devis.bak");
    EXPECT_EQ(SiblingPath(Home() + "E/Devis.DEV", ".DVZ"), Home() + "E/Devis.DVZ");
    EXPECT_EQ(SiblingPath(Home() + "E/Devis.dev", ".DVZ"), Home() + "E/Devis.dvz");
    EXPECT_EQ(SiblingPath(Home() + "E/devis.DEV", ".BAK"), Home() + "E/devis.BAK");
}

TEST(EstimateFileToolsTest, EstimateExtensionKeepsAnExtensionTypedInAnyCase)
{
    // Outer spaces go, .dvz stays in any case and .DEV is replaced. Another ending such as .v2
    // belongs to the name, so .dvz is added after it.
    const std::pair<QString, QString> cases[] = {
        {" /d/Maison.DVZ ", "/d/Maison.DVZ"}, {"/d/Maison.Dvz", "/d/Maison.Dvz"},   {"/d/Maison.DEV", "/d/Maison.dvz"},
        {"/d/Maison", "/d/Maison.dvz"},       {"/d/Maison.v2", "/d/Maison.v2.dvz"},
    };
    for (const auto& [typed, path] : cases)
        EXPECT_EQ(WithEstimateExtension(typed, ".dvz"), path) << typed.toStdString();
}

} // namespace
