// The article-base conversion tool on an open estimate: disabled until the program folder
// holds the converter or the settings name one; then it writes the hand-over file of the estimate's vocabularies
// and starts the converter (a script standing in for it) with that file.
#include "EstimateFilesFixture.h"

#include "database/ArticleBaseConverter.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/EstimateSave.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace mainwindowtest;

namespace {

using startup::Text;

// The same id serves to look the tool up in the toolbar model and to click it, so both address one
// tool.
const QString kTool = QStringLiteral("ID_Conversionenbased'articles");

// Each test starts with an executable script in its own folder, but neither the settings nor the
// program folder point to it yet. A test makes one of them do so, and the script then records how
// it was called.
class ArticleBaseConverterCommand : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        folder = testsupport::Home() + QStringLiteral("converter/");
        QDir().mkpath(folder);
        program = folder + QStringLiteral("convertisseur");
        // The script prints each argument on a line of its own into the file "arguments". The path
        // is written into the script, so it still reports there after being renamed.
        testsupport::WriteFile(program, ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + folder + "arguments'\n").toUtf8());
        // Without the owner's execute permission the script could not be started as a program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The menus are refreshed before the flag is read, so the answer reflects the settings and
    // files of this moment and not those of the last update.
    bool ToolEnabled()
    {
        toolbars::UpdateMenusForCurrentView(0);
        return frame->SSToolBarsMDITR->tool(kTool)->enabled();
    }
    // The arguments the converter was started with, once it has written them.
    QStringList StartedWith()
    {
        const QString path = folder + QStringLiteral("arguments");
        // The converter runs as a process of its own, so its output is polled for: 100 rounds of
        // 50 ms, about five seconds at most.
        for (int i = 0; i < 100 && !QFileInfo::exists(path); ++i)
            QTest::qWait(50);
        // The shell creates the file for the redirection before printf fills it, so existence
        // alone does not mean that the text is there.
        QTest::qWait(50);
        return QString::fromUtf8(testsupport::ReadFile(path)).split('\n', Qt::SkipEmptyParts);
    }
    // Lines are checked by position, so empty ones are kept. The text ends with a line break,
    // which makes the last piece of the split empty: "a", "b" and a final break give three pieces,
    // and the last is dropped.
    static QStringList HandOverLines()
    {
        const QByteArray bytes = testsupport::ReadFile(startup::G().TempFolder + QStringLiteral("BaseTemp.Tmp"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }

    QString folder;
    QString program;
};

TEST_F(ArticleBaseConverterCommand, WritesTheEstimatesVocabulariesAndStartsTheConfiguredConverter)
{
    estimatewindow::Poste& w = OpenWindowIn(Database(), "A");
    // No converter, or a setting naming a folder or a file that is no program: disabled.
    EXPECT_FALSE(ToolEnabled());
    for (const QString& named : {folder, folder + QStringLiteral("arguments")}) {
        testsupport::WriteFile(folder + QStringLiteral("arguments"), "");
        database::SetArticleBaseConverterProgram(named);
        EXPECT_FALSE(ToolEnabled()) << named.toStdString();
    }
    // StartedWith() waits for this file to exist; if the empty one stayed, it could return before
    // the script had written anything.
    QFile::remove(folder + QStringLiteral("arguments"));
    database::SetArticleBaseConverterProgram(program);
    ASSERT_TRUE(ToolEnabled());

    startup::Globals& g = startup::G();
    g.CurrentDatabaseDirectory = 3;
    auto& e = g.Estimates;
    const auto slot = std::size_t(w.QuotationID);
    e.CurrencyCodes[slot][1] = QStringLiteral("FR");
    e.SupplyKindNames[slot][2] = QStringLiteral("Fourniture électrique");
    e.SupplyKindNames[slot][99] = QString();
    e.HoursRateNames[slot][0] = QStringLiteral("Main d'œuvre");
    // The waiting time adds up over the life of the scripted interface, so the click is measured
    // as a difference.
    const double waited = testsupport::Ui().secondsWaited();
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool(kTool));
    EXPECT_EQ(StartedWith(), QStringList{g.TempFolder + QStringLiteral("BaseTemp.Tmp")});
    EXPECT_GE(testsupport::Ui().secondsWaited() - waited, 1);

    const QStringList lines = HandOverLines();
    ASSERT_EQ(lines.size(), 302);
    EXPECT_EQ(lines[0], QStringLiteral(" 3"));
    EXPECT_EQ(lines[2], QStringLiteral("FR ")) << "a short code padded to three";
    EXPECT_EQ(lines[101], static_cast<estimatefile::EstimateFileWindow&>(w).WindowOptions().MasterMoney);
    EXPECT_EQ(lines[104], QStringLiteral("Fourniture électrique"));
    EXPECT_EQ(lines[201], QString()) << "an empty slot stays an empty line";
    EXPECT_EQ(lines[202], QStringLiteral("Main d'œuvre"));
}

TEST_F(ArticleBaseConverterCommand, TheConverterOfTheProgramFolderEnablesTheToolUnlessTheSettingsNameAnother)
{
    OpenWindowIn(Database(), "A");
    startup::G().ProgramFolder = folder;
    // The program folder is set, but the script still bears another name, so nothing is found
    // until it is renamed.
    EXPECT_FALSE(ToolEnabled());
    const QString installed = folder + QStringLiteral("TR6BASES.EXE");
    ASSERT_TRUE(QFile::rename(program, installed));
    ASSERT_TRUE(ToolEnabled());
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool(kTool));
    EXPECT_EQ(StartedWith(), QStringList{startup::G().TempFolder + QStringLiteral("BaseTemp.Tmp")});

    // A converter named in the settings is the one that counts.
    const QString named = folder + QStringLiteral("elsewhere/convertisseur");
    // Nothing exists at this path. The tool goes off although the program folder still holds a
    // converter, so there is no falling back to that one.
    database::SetArticleBaseConverterProgram(named);
    EXPECT_FALSE(ToolEnabled());
    EXPECT_EQ(database::ArticleBaseConverterProgram(), QString());
}

TEST_F(ArticleBaseConverterCommand, AConverterGoneSinceTheMenusWereMadeLeavesTheHandOverAndSaysSo)
{
    OpenWindowIn(Database(), "A");
    database::SetArticleBaseConverterProgram(program);
    ASSERT_TRUE(ToolEnabled());
    // The menus are not refreshed between this removal and the click, so the tool still counts as
    // enabled and the command itself has to notice the loss.
    QFile::remove(program);
    testsupport::Ui().expectBox(Text(4121) + QLatin1Char(' ') + program + QLatin1Char('\r') + Text(4937));
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool(kTool));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The hand-over file is complete even though the converter could not be started.
    EXPECT_EQ(HandOverLines().size(), 302);
    EXPECT_FALSE(ToolEnabled());
}

} // namespace
