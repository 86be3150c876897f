// The estimate's text document from the main window's tools: made from the
// master template with a heading per task, opened in the office program,
// stored by the save, discarded and made anew; the quotation letter merged
// from the letter shipped with the program.
#include "EstimateFilesFixture.h"
#include "OfficeProgramDouble.h"
#include "WordDocumentTexts.h"

#include "exchange/word/AmountInWords.h"
#include "exchange/word/Docx.h"
#include "exchange/word/MailMerge.h"
#include "exchange/word/OfficeBridge.h"
#include "exchange/word/TaskBookmarks.h"
#include "exchange/word/WordDocument.h"
#include "exchange/word/WordDocumentDialogs.h"
#include "exchange/word/XmlTree.h"
#include "mainwindow/SampleEstimates.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/zip/Members.h"
#include "startup/GeneralUtilities.h"
#include "startup/UserSettingsFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <optional>

using namespace mainwindowtest;

namespace {

using startup::Text;

class WordDocumentCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        startup::Globals& g = startup::G();
        g.WordMasterTemplate = g.ProgramFolder + startup::DefaultWordMasterTemplate;
        QFile::copy(testsupport::BinaryFolder() + "/" + startup::DefaultWordMasterTemplate, g.WordMasterTemplate);
        office.emplace("soffice", "TRAPPPath2.INI", "MS WINWORD");
        g.WordVersionChecked = false;
        // The double is no office suite: the cursor's placements are written down.
        word::SetPlacementScriptRunner([this](const QStringList& arguments) {
            placements.push_back(arguments);
            return 0;
        });
    }
    void TearDown() override
    {
        word::SetPlacementScriptRunner({});
        EstimateFilesTest::TearDown();
    }

    // Clicks `tool`; the options dialog, when it comes, is answered with OK as preset, once
    // the boxes of the letters `clicked` are clicked.
    bool clickAnsweringOptions(const char* tool, const QString& clicked = {})
    {
        bool asked = false;
        database::G().RunModal = [&](QDialog& dialog) {
            auto* options = dynamic_cast<word::WordDocument*>(&dialog);
            ASSERT_NE(options, nullptr);
            asked = true;
            for (const QChar letter : clicked) {
                const auto box =
                    std::find(options->OptionLetters.begin(), options->OptionLetters.end(), char(letter.unicode()));
                ASSERT_NE(box, options->OptionLetters.end());
                options->Check1[size_t(box - options->OptionLetters.begin())]->click();
            }
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
                options->show();
                options->grab().save("/tmp/WordDocument.png");
            }
            options->Command1->click();
        };
        EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool(tool));
        database::G().RunModal = nullptr;
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        return asked;
    }

    QStringList Started(int count) { return office->Started(count); }

    // The task rows of the task sheet: key and label.
    static QList<QPair<QString, QString>> TaskRows(estimatewindow::Poste& w)
    {
        const sheet::Sheet& tasks = w.EstimateBook().sheet(1);
        QList<QPair<QString, QString>> rows;
        for (int row = 4; tasks.text(row, 10).trimmed().size() == 16; ++row)
            rows.push_back({tasks.text(row, 10).trimmed(), tasks.text(row, 1).trimmed()});
        return rows;
    }

    static word::Docx Load(const QString& path)
    {
        QString error;
        std::optional<word::Docx> docx = word::Docx::Load(path, error);
        EXPECT_TRUE(docx) << error.toStdString();
        return docx ? std::move(*docx) : word::Docx();
    }

    // The user's edit in the office program: a heading's text changed, saved a moment later.
    static void EditInOfficeProgram(const QString& path, const QString& bookmark, const QString& text)
    {
        word::Docx docx = Load(path);
        docx.WriteHeadings({{bookmark, text, 1}}, false);
        QString error;
        EXPECT_TRUE(docx.Save(path, error));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
    }

    // An edit in the office program: `xml` put into the body, before `before`.
    static void InsertIntoBody(const QString& path, const QByteArray& before, const QByteArray& xml)
    {
        QList<zip::Member> members;
        ASSERT_EQ(zip::ReadMembers(path, members), 0);
        for (zip::Member& member : members)
            if (member.name == "word/document.xml") {
                ASSERT_TRUE(member.data.contains(before));
                member.data.replace(before, xml + before);
            }
        ASSERT_EQ(zip::WriteMembers(path, members), 0);
    }

    std::optional<OfficeProgramDouble> office;
    // The arguments of each placement script run.
    QList<QStringList> placements;
};

TEST_F(WordDocumentCommands, TheDocumentIsMadeFromTheTemplateWithAHeadingPerTaskAndOpened)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    w.NeedToSave = false;

    // Without a document, the open tool makes one from the template, the options asked, the
    // cursor of the suite at the heading of the active row's task.
    w.EstimateBook().sheet(1).setActiveCell(5, 2);
    EXPECT_TRUE(clickAnsweringOptions("ID_OpenAndFillWord"));
    const QString path = w.WordDocument().WordState().TheWordDocLinked;
    const QString working = startup::GetFileNamePart(Working(w.QuotationID));
    EXPECT_EQ(path, startup::G().TempFolder + working.left(working.size() - 4) + "-VIRAZEVU.docx");
    EXPECT_EQ(w.WordDocument().WordState().TheParmsStringWord, "TS");
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_EQ(Started(1), QStringList({path}));
    EXPECT_TRUE(testsupport::ReadFile(office->path + ".started").startsWith(word::OfficeAcceptArgument().toUtf8()));
    const QString activeTask = w.EstimateBook().sheet(1).text(5, 10).trimmed();
    ASSERT_EQ(placements.size(), 1);
    EXPECT_EQ(placements[0].mid(1, 3),
              QStringList({word::OfficePipeName(), path, word::GetTaskWordBookmark(w.WordDocument(), activeTask)}));

    // One heading per task in tree order, its bookmark kept in the task, its level by depth.
    word::Docx docx = Load(path);
    const auto rows = TaskRows(w);
    ASSERT_GT(rows.size(), 3);
    QStringList expected;
    for (const auto& [key, label] : rows) {
        const QString bookmark = word::GetTaskWordBookmark(w.WordDocument(), key);
        expected.push_back(bookmark);
        EXPECT_TRUE(docx.ParagraphTextOf(bookmark).startsWith(label)) << bookmark.toStdString();
        EXPECT_EQ(docx.HeadingLevelOf(bookmark), std::clamp(startup::GetTaskIndexDepth(key) - 1, 1, 7));
    }
    EXPECT_EQ(expected.first(), QString("T%1").arg(rows.size()));
    EXPECT_EQ(expected.last(), "T1");
    QStringList found = docx.BookmarkNames();
    found.removeAll("summary");
    EXPECT_EQ(found, expected);

    EXPECT_TRUE(docx.HasTableOfContents());

    // A refresh puts back a heading the user removed, in its place.
    docx.WriteHeadings({}, true);
    QString error;
    ASSERT_TRUE(docx.Save(path, error));
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RefreshMsWord"));
    found = Load(path).BookmarkNames();
    found.removeAll("summary");
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Started(2).size(), 2);
}

TEST_F(WordDocumentCommands, TheSaveStoresTheEditedDocumentAndTheCloseAsksForAnUnsavedEdit)
{
    const QString archive = Archive();
    estimatewindow::Poste& w = OpenWindowIn(archive, "A");
    EXPECT_TRUE(clickAnsweringOptions("ID_KillMsWord"));
    const QString path = w.WordDocument().WordState().TheWordDocLinked;
    EditInOfficeProgram(path, "T1", "Modifié dans le traitement de texte");
    const QByteArray edited = testsupport::ReadFile(path);

    // Saved and closed: the work file goes; opened again, it comes back byte for byte (named
    // after the new working copy).
    estimatewindow::Poste& again = SaveCloseAndReopen(archive, "M");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(clickAnsweringOptions("ID_OpenAndFillWord"));
    const QString reopened = again.WordDocument().WordState().TheWordDocLinked;
    EXPECT_EQ(testsupport::ReadFile(reopened), edited);
    EXPECT_EQ(Started(2).last(), reopened);

    // An edit not saved: the close asks.
    again.NeedToSave = false;
    EditInOfficeProgram(reopened, "T1", "Encore modifié");
    testsupport::Ui().expectBox(Text(6789), ui::vbNo);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Fermerdevis"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(reopened));
}

TEST_F(WordDocumentCommands, TheDiscardStartsANewDocumentFromTheTemplate)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    EXPECT_TRUE(clickAnsweringOptions("ID_KillMsWord"));
    const QString path = w.WordDocument().WordState().TheWordDocLinked;
    const QString label = Load(path).ParagraphTextOf("T1");
    EditInOfficeProgram(path, "T1", "Modifié");

    // While the office program holds the file, it is neither refreshed nor discarded.
    const QString lock = QFileInfo(path).absolutePath() + "/.~lock." + QFileInfo(path).fileName() + "#";
    testsupport::WriteFile(lock, "utilisateur");
    testsupport::Ui().expectBox(Text(9483));
    EXPECT_FALSE(clickAnsweringOptions("ID_KillMsWord"));
    EXPECT_EQ(Load(path).ParagraphTextOf("T1"), "Modifié");
    QFile::remove(lock);

    // No: kept. Yes: a new document from the template, options asked again.
    testsupport::Ui().expectBox(Text(4081), ui::vbNo);
    EXPECT_FALSE(clickAnsweringOptions("ID_KillMsWord"));
    testsupport::Ui().expectBox(Text(4081), ui::vbYes);
    EXPECT_TRUE(clickAnsweringOptions("ID_KillMsWord"));
    EXPECT_EQ(Load(path).ParagraphTextOf("T1"), label);
}

TEST_F(WordDocumentCommands, WithoutAWordProcessorTheToolsSaySoAndDoNothing)
{
    testsupport::WriteFile(startup::KnownUserSettingsFolder() + "TRAPPPath2.INI", "MS WINWORD\r\n/nulle/part\r\n");
    startup::G().OfficeInstallProgram = "/nulle/part/soffice";
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "E");
    for (const char* tool : {"ID_OpenAndFillWord", "ID_RefreshMsWord", "ID_KillMsWord"}) {
        testsupport::Ui().expectBox(Text(4666));
        EXPECT_FALSE(clickAnsweringOptions(tool));
    }
    EXPECT_TRUE(w.WordDocument().WordState().TheWordDocLinked.isEmpty());
}

} // namespace

namespace {

// A letter template of one paragraph: the total in figures and in words.
QString WriteTotalLetterTemplate()
{
    const QString path = testsupport::Home() + "Lettre.dotx";
    const QByteArray document =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p>)"
        R"(<w:fldSimple w:instr=" MERGEFIELD Total_HT "><w:r><w:t>«Total_HT»</w:t></w:r></w:fldSimple>)"
        R"(<w:r><w:t xml:space="preserve"> : </w:t></w:r>)"
        R"(<w:fldSimple w:instr=" MERGEFIELD Total_HT_Lettres "><w:r><w:t>«x»</w:t></w:r></w:fldSimple>)"
        R"(</w:p></w:body></w:document>)";
    EXPECT_EQ(zip::WriteMembers(path, {{"word/document.xml", document}}), 0);
    return path;
}

QString LetterText(const QString& path)
{
    QList<zip::Member> members;
    zip::ReadMembers(path, members);
    std::optional<word::XmlPart> part = members.isEmpty() ? std::nullopt : word::ParseXmlPart(members[0].data);
    return part ? part->root.innerText() : QString();
}

} // namespace

TEST_F(WordDocumentCommands, TheQuotationLetterIsMergedFromTheChosenTemplateAndOpened)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    w.Options.TVADouble = 20;
    w.Options.MasterMoney = "EUR";
    w.EstimateBook().sheet(1).setNumber(3, 9, 1234.5);
    const QString question = Text(4086) + "\n\n" + Text(6096);

    // An estimate outside quotation management: answering No stops here.
    testsupport::Ui().expectBox(question, ui::vbNo);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_DocumentMsWord"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(testsupport::Ui().shownFileDialogs().isEmpty());

    // Yes, then a cancelled template choice: nothing is started.
    testsupport::Ui().expectBox(question, ui::vbYes).expectOpenFiles({});
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_DocumentMsWord"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    testsupport::Ui().expectBox(question, ui::vbYes).expectOpenFiles({WriteTotalLetterTemplate()});
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_DocumentMsWord"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().title, Text(2747));
    const QStringList started = Started(1);
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].startsWith(startup::G().TempFolder + "TempFile")) << started[0].toStdString();
    const QString decimal = startup::G().DecimalSeparator;
    EXPECT_EQ(LetterText(started[0]),
              "1234" + decimal + "50 : Mille-deux-cent-trente-quatre euros et cinquante cents.");
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
        QLabel page(LetterText(started[0]));
        page.setMargin(40);
        page.resize(700, 200);
        page.grab().save("/tmp/QuotationLetter.png");
    }
}

TEST_F(WordDocumentCommands, WithTheMergeTheRefreshAsksWhetherToMergeTheQuotationDataAlone)
{
    // The firm's master template holds the total excluding VAT as a merge field.
    startup::Globals& g = startup::G();
    const QString master = testsupport::Home() + "Modèle maison.docx";
    ASSERT_TRUE(QFile::copy(g.WordMasterTemplate, master));
    QFile::setPermissions(master, QFile::ReadOwner | QFile::WriteOwner);
    InsertIntoBody(
        master, "<w:sectPr",
        R"(<w:p><w:fldSimple w:instr=" MERGEFIELD Total_HT "><w:r><w:t>«Total_HT»</w:t></w:r></w:fldSimple></w:p>)");
    g.WordMasterTemplate = master;
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    w.Options.TVADouble = 20;
    w.Options.MasterMoney = "EUR";
    w.EstimateBook().sheet(1).setNumber(3, 9, 1234.5);
    const QString decimal = g.DecimalSeparator;
    const auto shows = [&](const QString& path, const QString& total) {
        const QByteArray part = DocumentPart(path);
        EXPECT_TRUE(part.contains((">" + total + "</w:t></w:r></w:fldSimple>").toUtf8())) << part.toStdString();
    };

    // A new document with the merge: its field shows the total at once.
    EXPECT_TRUE(clickAnsweringOptions("ID_KillMsWord", "F"));
    EXPECT_EQ(w.WordDocument().WordState().TheParmsStringWord, "TSF");
    const QString path = w.WordDocument().WordState().TheWordDocLinked;
    ASSERT_EQ(Started(1).size(), 1);
    shows(path, "1234" + decimal + "50");
    EXPECT_TRUE(QFileInfo::exists(g.TempFolder + startup::GetFileNamePart(path) + ".xlsx"));

    // The user removes the headings; the total changes.
    word::Docx docx = Load(path);
    const QStringList headings = docx.BookmarkNames();
    docx.WriteHeadings({}, true);
    QString error;
    ASSERT_TRUE(docx.Save(path, error));
    const QByteArray edited = testsupport::ReadFile(path);
    w.EstimateBook().sheet(1).setNumber(3, 9, 99);
    const QString question = Text(7172) + "\n\n" + Text(6826);

    testsupport::Ui().expectBox(question, ui::vbCancel);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RefreshMsWord"));
    EXPECT_EQ(testsupport::ReadFile(path), edited);

    // No: the quotation data alone; the field shows the new total and stays a field.
    testsupport::Ui().expectBox(question, ui::vbNo);
    w.NeedToSave = false;
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RefreshMsWord"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, Text(5634));
    shows(path, "99" + decimal + "00");
    EXPECT_TRUE(DocumentPart(path).contains("MERGEFIELD Total_HT"));
    EXPECT_EQ(Load(path).BookmarkNames(), QStringList({"summary"}));
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_EQ(Started(2).size(), 2);

    // Yes: the whole document, merged again.
    w.EstimateBook().sheet(1).setNumber(3, 9, 10);
    testsupport::Ui().expectBox(question, ui::vbYes);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RefreshMsWord"));
    shows(path, "10" + decimal + "00");
    EXPECT_EQ(Load(path).BookmarkNames(), headings);
}

TEST_F(WordDocumentCommands, WithoutHeadingsOrMergeTheRefreshEmptiesTheSummaryAndSaysSo)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    // T unticked takes S with it: nothing asked of the document.
    EXPECT_TRUE(clickAnsweringOptions("ID_KillMsWord", "T"));
    EXPECT_EQ(w.WordDocument().WordState().TheParmsStringWord, "Z");
    const QString path = w.WordDocument().WordState().TheWordDocLinked;
    EXPECT_TRUE(Load(path).BookmarkNames() == QStringList({"summary"}));
    InsertIntoBody(path, R"(<w:bookmarkEnd w:id="0"/>)", "<w:r><w:t>Sommaire de l'utilisateur</w:t></w:r>");

    testsupport::Ui().expectBox(Text(6752));
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RefreshMsWord"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, Text(5639));
    EXPECT_FALSE(DocumentPart(path).contains("Sommaire de l'utilisateur"));
}

TEST_F(WordDocumentCommands, TheLetterAsksForAWordProcessorThatIsNoLongerFound)
{
    OpenWindowIn(Archive(), "A");
    ASSERT_TRUE(word::IsWordVersionSupported(true));
    const QString paths = startup::KnownUserSettingsFolder() + "TRAPPPath2.INI";
    const QString question = Text(4086) + "\n\n" + Text(6096);
    testsupport::WriteFile(paths, "MS WINWORD\r\n/nulle/part/soffice\r\n");

    // Cancelled: nothing is started and the paths file stays.
    testsupport::Ui().expectBox(question, ui::vbYes).expectOpenFiles({WriteTotalLetterTemplate()}).expectOpenFiles({});
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_DocumentMsWord"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().title, Text(6144));
    EXPECT_TRUE(testsupport::Ui().shownFileDialogs().last().filter.startsWith("Ms WINWORD (WINWORD.EXE)|"));
    EXPECT_EQ(testsupport::ReadFile(paths), "MS WINWORD\r\n/nulle/part/soffice\r\n");

    // Chosen: written down for the next searches, and the letter opened with it.
    testsupport::Ui()
        .expectBox(question, ui::vbYes)
        .expectOpenFiles({WriteTotalLetterTemplate()})
        .expectOpenFiles({office->path});
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_DocumentMsWord"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::ReadFile(paths), ("MS WINWORD\r\n" + office->path + "\r\n").toUtf8());
    const QStringList started = Started(1);
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].startsWith(startup::G().TempFolder + "TempFile")) << started[0].toStdString();
}

TEST_F(WordDocumentCommands, InTheMinuteViewTheRefreshAsksWhetherToRewriteTheOpenTaskAlone)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "M");
    EXPECT_TRUE(clickAnsweringOptions("ID_KillMsWord", "D"));
    EXPECT_EQ(w.WordDocument().WordState().TheParmsStringWord, "TDS");
    const QString path = w.WordDocument().WordState().TheWordDocLinked;
    const QString open = word::GetTaskWordBookmark(w.WordDocument(), w.TaskCurrentlyOpen);
    QString other = "T1";
    if (other == open)
        other = "T2";
    ASSERT_FALSE(open.isEmpty());
    const QString heading = Load(path).ParagraphTextOf(open);
    EditInOfficeProgram(path, open, "Modifié");
    EditInOfficeProgram(path, other, "Modifié aussi");
    const QByteArray edited = testsupport::ReadFile(path);
    const QString question = Text(6956) + "\n\n" + Text(6826);

    testsupport::Ui().expectBox(question, ui::vbCancel);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RefreshMsWord"));
    EXPECT_EQ(testsupport::ReadFile(path), edited);

    // No: the open task's heading and table alone.
    testsupport::Ui().expectBox(question, ui::vbNo);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RefreshMsWord"));
    EXPECT_EQ(Load(path).ParagraphTextOf(open), heading);
    EXPECT_EQ(Load(path).ParagraphTextOf(other), "Modifié aussi");

    // Yes: the whole document.
    testsupport::Ui().expectBox(question, ui::vbYes);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RefreshMsWord"));
    EXPECT_NE(Load(path).ParagraphTextOf(other), "Modifié aussi");
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

namespace {

// Copies the sample estimate shipped beside the program to the jobs folder; its path.
QString ShippedSample()
{
    const QString name = mainwindow::ShippedEstimateName(mainwindow::ShippedEstimate::Sample);
    const QString path = testsupport::Home() + "jobs/" + name;
    QDir().mkpath(testsupport::Home() + "jobs");
    EXPECT_TRUE(QFile::copy(testsupport::BinaryFolder() + "/" + name, path));
    return path;
}

} // namespace

// The letter tool on the sample, with the letter shipped beside the program: no template to
// choose; the firm, the bill's lines at selling prices, the totals with the VAT rate and the
// total in words, to the cent; the document is a package a word processor reads.
TEST_F(WordDocumentCommands, TheShippedLetterIsMergedWithTheSampleWithoutAChooser)
{
    startup::Globals& g = startup::G();
    ASSERT_TRUE(QFile::copy(testsupport::BinaryFolder() + "/" + word::ShippedLetterTemplate,
                            g.ProgramFolder + word::ShippedLetterTemplate));
    estimatewindow::Poste& w = OpenWindowIn(ShippedSample(), "A");
    const sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    const double total = tasks.number(3, 9);
    ASSERT_GT(total, 0);
    ASSERT_EQ(w.Options.TVADouble, 20);

    testsupport::Ui().expectBox(Text(4086) + "\n\n" + Text(6096), ui::vbYes);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_DocumentMsWord"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(testsupport::Ui().shownFileDialogs().isEmpty());
    const QStringList started = Started(1);
    ASSERT_EQ(started.size(), 1);
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
        QFile::remove("/tmp/SampleLetter.docx");
        QFile::copy(started[0], "/tmp/SampleLetter.docx");
    }

    QList<zip::Member> members;
    ASSERT_EQ(zip::ReadMembers(started[0], members), 0);
    QStringList names;
    for (const zip::Member& member : members)
        names.push_back(member.name);
    EXPECT_TRUE(names.contains("[Content_Types].xml") && names.contains("word/styles.xml"))
        << names.join(' ').toStdString();
    const QByteArray part = DocumentPart(started[0]);
    ASSERT_TRUE(word::ParseXmlPart(part).has_value());
    EXPECT_FALSE(part.contains("MERGEFIELD"));
    const DocumentTexts texts = TextsOf(part);
    const QString letter = texts.paragraphs.join('\n');
    SCOPED_TRACE(letter.toStdString());

    // The firm's block from the estimate's variables; the reference and date without management.
    EXPECT_EQ(texts.paragraphs.value(0), "Électricité Exemple SARL");
    EXPECT_TRUE(texts.paragraphs.contains("Courriel\u00a0: contact@exemple.fr"));
    EXPECT_TRUE(texts.paragraphs.contains("Objet\u00a0: devis n° Exemple - Installation électrique"));
    EXPECT_TRUE(texts.paragraphs.contains("Le " + QDate::currentDate().toString("dd/MM/yyyy")));

    // A row per task: chapters without figures, tasks at their selling prices.
    QStringList expected = {"N°|Désignation|Unité|Quantité|P.U. HT|Total HT"};
    for (int row = 4; tasks.text(row, 10).trimmed().size() == 16; ++row) {
        const bool chapter = tasks.text(row, 3).trimmed().isEmpty();
        QStringList cells = {tasks.text(row, 1).trimmed(), tasks.text(row, 2).trimmed()};
        if (chapter)
            cells.append(QStringList(4, QString()));
        else
            cells << tasks.text(row, 3).trimmed() << QString::number(tasks.number(row, 4))
                  << ShownCents(tasks.number(row, 8)) << ShownCents(tasks.number(row, 9));
        expected.push_back(cells.join('|'));
    }
    EXPECT_EQ(texts.rows, expected);

    const double vat = std::nearbyint(total * 20) / 100;
    EXPECT_TRUE(texts.paragraphs.contains("Total HT\u00a0: " + ShownCents(total) + " EUR"));
    EXPECT_TRUE(texts.paragraphs.contains("TVA à 20\u00a0%\u00a0: " + ShownCents(vat) + " EUR"));
    EXPECT_TRUE(texts.paragraphs.contains("Total TTC\u00a0: " + ShownCents(total + vat) + " EUR"));
    const QString words =
        word::SpellAmountInWords(total + vat, "Français (Standard)", "euros", "euro", "cent", "cents");
    EXPECT_TRUE(words.endsWith(" cents.") || words.endsWith(" euros.")) << words.toStdString();
    EXPECT_TRUE(texts.paragraphs.contains("Arrêté le présent devis à la somme TTC de\u00a0: " + words));
    EXPECT_TRUE(texts.paragraphs.contains("Ce devis est valable trois mois à compter de sa date."));
    EXPECT_TRUE(texts.paragraphs.contains("Bon pour accord"));

    // A letters folder of the user's own templates: the user chooses among them.
    g.LocalLettersFolder = testsupport::Home() + "Lettres/";
    QDir().mkpath(g.LocalLettersFolder);
    ASSERT_TRUE(QFile::copy(g.ProgramFolder + word::ShippedLetterTemplate, g.LocalLettersFolder + "Relance.docx"));
    testsupport::Ui().expectBox(Text(4086) + "\n\n" + Text(6096), ui::vbYes).expectOpenFiles({});
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_DocumentMsWord"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().folder, g.LocalLettersFolder);
}

// The open tool on the sample without a document: made from the master template with the
// options asked; with the prices asked, each task's table of lines shows the lines' selling
// prices and ends on the task's total, as the task sheet has them.
TEST_F(WordDocumentCommands, TheOpenToolMakesTheDocumentWithTheSellingPricesAsked)
{
    estimatewindow::Poste& w = OpenWindowIn(ShippedSample(), "A");
    EXPECT_TRUE(clickAnsweringOptions("ID_OpenAndFillWord", "DP"));
    EXPECT_EQ(w.WordDocument().WordState().TheParmsStringWord, "TDPS");
    const QString path = w.WordDocument().WordState().TheWordDocLinked;
    EXPECT_EQ(Started(1), QStringList({path}));

    word::Docx docx = Load(path);
    const sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    int tables = 0;
    for (int row = 4; tasks.text(row, 10).trimmed().size() == 16; ++row) {
        const QString label = tasks.text(row, 1).trimmed();
        SCOPED_TRACE(label.toStdString());
        const std::vector<QStringList> table =
            docx.TableTextsAfter(word::GetTaskWordBookmark(w.WordDocument(), tasks.text(row, 10).trimmed()));
        if (tasks.text(row, 3).trimmed().isEmpty()) {
            EXPECT_TRUE(table.empty());
            continue;
        }
        ++tables;
        ASSERT_GE(table.size(), 3u);
        EXPECT_EQ(table.front(), QStringList({Text(653), Text(522), Text(748), Text(8636), Text(8637)}));
        // The lines' selling prices add up to the task's unit price (within the roundings of the
        // pricing), which the last row shows with the task's quantity and total.
        double lines = 0;
        for (size_t i = 1; i + 1 < table.size(); ++i) {
            ASSERT_EQ(table[i].size(), 5);
            double price = 0;
            EXPECT_TRUE(startup::ReadTypedNumber(table[i][4], price)) << table[i].join('|').toStdString();
            lines += price;
        }
        const QStringList last = table.back();
        ASSERT_EQ(last.size(), 5);
        EXPECT_EQ(last[0], Text(8637));
        EXPECT_EQ(last[1], tasks.text(row, 3).trimmed());
        EXPECT_EQ(last[3], ShownCents(tasks.number(row, 8)));
        EXPECT_EQ(last[4], ShownCents(tasks.number(row, 9)));
        EXPECT_NEAR(lines, tasks.number(row, 8), 0.01 * tasks.number(row, 8));
        EXPECT_GT(tasks.number(row, 8), tasks.number(row, 5) + 0.01) << "selling, not cost";
    }
    EXPECT_GT(tables, 3);

    // Opened again: the document is there, nothing is asked.
    EXPECT_FALSE(clickAnsweringOptions("ID_OpenAndFillWord"));
    EXPECT_EQ(Started(2).last(), path);
}
