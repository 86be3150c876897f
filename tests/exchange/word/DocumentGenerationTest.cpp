// The estimate's document written whole: a heading and a table of minute
// lines per task, kept in tree order by refreshes after tasks come and go.
#include "WordTestWindow.h"

#include "database/Globals.h"
#include "exchange/word/DocumentGeneration.h"
#include "exchange/word/Docx.h"
#include "exchange/word/OfficeBridge.h"
#include "exchange/word/WordDocumentDialogs.h"
#include "exchange/word/XmlTree.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/zip/Members.h"
#include "startup/GeneralUtilities.h"
#include "startup/MainSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>

namespace {

using wordtest::LoadOrFail;
using wordtest::MasterTemplate;
using wordtest::TaskBookmarks;

// A document holding one paragraph, as a line's attachment.
QByteArray AttachedDocument(const QString& text)
{
    word::Docx docx = LoadOrFail(MasterTemplate());
    docx.WriteHeadings({{"T1", text, 1}}, false);
    const QString path = testsupport::Home() + "attached.docx";
    QString error;
    EXPECT_TRUE(docx.Save(path, error));
    return testsupport::ReadFile(path);
}

// The style names of the paragraphs of the table right under the heading of `bookmark`,
// then that of the paragraph after the table.
QStringList StylesAround(const QString& path, const QString& bookmark)
{
    QList<zip::Member> members;
    zip::ReadMembers(path, members);
    std::optional<word::XmlPart> document, styles;
    for (const zip::Member& member : members) {
        if (member.name == "word/document.xml")
            document = word::ParseXmlPart(member.data);
        else if (member.name == "word/styles.xml")
            styles = word::ParseXmlPart(member.data);
    }
    if (!document || !styles)
        return {"unreadable"};
    QHash<QString, QString> names;
    for (word::XmlNode& style : styles->root.children)
        if (style.isElement("w:style") && style.child("w:name"))
            names.insert(style.attribute("w:styleId").value_or(""),
                         style.child("w:name")->attribute("w:val").value_or(""));
    const auto styleOf = [&names](word::XmlNode& paragraph) {
        word::XmlNode* properties = paragraph.child("w:pPr");
        word::XmlNode* style = properties ? properties->child("w:pStyle") : nullptr;
        return style ? names.value(style->attribute("w:val").value_or("")) : QString();
    };
    std::vector<word::XmlNode>& body = document->root.child("w:body")->children;
    for (size_t i = 0; i + 2 < body.size(); ++i) {
        word::XmlNode* start = body[i].child("w:bookmarkStart");
        if (!start || start->attribute("w:name") != bookmark || !body[i + 1].isElement("w:tbl"))
            continue;
        QStringList found;
        word::VisitNodes(body[i + 1], [&](word::XmlNode& node, std::vector<word::XmlNode*>&) {
            if (node.isElement("w:p") && !found.contains(styleOf(node)))
                found.push_back(styleOf(node));
            return false;
        });
        found.push_back(styleOf(body[i + 2]));
        return found;
    }
    return {"no table"};
}

TEST(DocumentGeneration, HeadingsAndTablesInTreeOrderThroughRefreshes)
{
    startup::Globals& g = startup::G();
    g.TempFolder = testsupport::Home() + "Temp/";
    QDir().mkpath(g.TempFolder);
    g.WordMasterTemplate = MasterTemplate();
    const QString office = wordtest::InstallOfficeDouble();
    wordtest::UseWordProcessor(office);
    const QPair<QString, QString> first{"0100000000000000", "A"}, second{"0200000000000000", "B"},
        third{"0300000000000000", "C"}, added{"0101000000000000", "A.1"};
    wordtest::WordTestWindow w({first, second, third});
    for (const QString& key : {first.first, second.first, third.first})
        w.AddLine(key, 0, "");
    w.AddLine(first.first, 1, "A1");
    w.AddLine(first.first, 2, "A2");
    w.AddLine(first.first, 3, QVariant());
    w.AddLine(first.first, 4, QVariant());
    w.AddLine(second.first, 1, "B1", QVariant(), QVariant(), "          ", AttachedDocument("Attached text"));
    w.AddLine(third.first, 1, "C1");

    // The options asked for a new document: lines and their attachments ticked.
    database::G().RunModal = [](QDialog& dialog) {
        auto& options = dynamic_cast<word::WordDocument&>(dialog);
        for (const int box : {2, 4}) {
            ASSERT_TRUE(options.Check1[size_t(box)]->isEnabled());
            options.Check1[size_t(box)]->click();
        }
        options.Command1->click();
    };
    {
        // The document made from the template is the user's: its mode follows the mask.
        const testsupport::ScopedUmask mask(002);
        word::OpenEstimateWordDocument(w, false);
    }
    database::G().RunModal = nullptr;
    EXPECT_EQ(w.state.TheParmsStringWord, "TDXS");
    const QString path = w.state.TheWordDocLinked;
    EXPECT_TRUE(path.endsWith(".docx"));
    EXPECT_EQ(testsupport::FileMode(path), 0664);
    // The office program is started on the document (it writes down its arguments).
    const QString started = testsupport::Home() + "office/started.txt";
    for (int waited = 0; waited < 250 && !QFileInfo::exists(started); ++waited)
        QThread::msleep(20);
    // It listens on the program's pipe, for the cursor's placement.
    EXPECT_EQ(testsupport::ReadFile(started).trimmed(), (word::OfficeAcceptArgument() + "\n" + path).toUtf8());

    word::Docx docx = LoadOrFail(path);
    EXPECT_EQ(TaskBookmarks(docx), QStringList({"T3", "T2", "T1"}));
    // No rows for the trailing empty lines; the attachment merged under its line.
    EXPECT_EQ(docx.TableTextsAfter("T3"), std::vector<QStringList>({{"A1", "", ""}, {"A2", "", ""}}));
    const std::vector<QStringList> withAttachment = docx.TableTextsAfter("T2");
    ASSERT_EQ(withAttachment.size(), 2u);
    EXPECT_EQ(withAttachment[0], QStringList({"B1", "", ""}));
    ASSERT_EQ(withAttachment[1].size(), 1);
    EXPECT_TRUE(withAttachment[1][0].contains("Attached text")) << withAttachment[1][0].toStdString();
    EXPECT_EQ(docx.TableTextsAfter("T1"), std::vector<QStringList>({{"C1", "", ""}}));
    EXPECT_TRUE(docx.HasTableOfContents());
    // The table's text in the template's table style, an empty paragraph of the depth's style after it.
    EXPECT_EQ(StylesAround(path, "T3"), QStringList({startup::Text(5045), "TM 1"}));

    // A task added under the first: its heading before the next one's, the tables kept.
    w.SetTasks({first, added, second, third});
    word::RefreshEstimateWordDocument(w, false);
    docx = LoadOrFail(path);
    EXPECT_EQ(TaskBookmarks(docx), QStringList({"T3", "T4", "T2", "T1"}));
    EXPECT_EQ(docx.TableTextsAfter("T3").size(), 2u);
    EXPECT_TRUE(docx.TableTextsAfter("T4").empty());
    EXPECT_EQ(docx.TableTextsAfter("T2").size(), 2u);

    // A task deleted: its heading goes, with its table and the paragraph after it.
    w.SetTasks({first, added, third});
    word::RefreshEstimateWordDocument(w, false);
    docx = LoadOrFail(path);
    EXPECT_EQ(TaskBookmarks(docx), QStringList({"T3", "T4", "T1"}));
    EXPECT_TRUE(docx.TableTextsAfter("T4").empty());
    EXPECT_EQ(docx.TableTextsAfter("T1"), std::vector<QStringList>({{"C1", "", ""}}));
    QList<zip::Member> members;
    ASSERT_EQ(zip::ReadMembers(path, members), 0);
    const auto part = std::find_if(members.begin(), members.end(),
                                   [](const zip::Member& member) { return member.name == "word/document.xml"; });
    ASSERT_NE(part, members.end());
    EXPECT_EQ(part->data.count(R"(<w:pStyle w:val="TM1"/>)"), 2);

    // In the minute view the refresh rewrites the open task's table alone.
    for (const QString& key : {first.first, third.first})
        w.database.Execute("UPDATE Minute SET Description = 'changed' WHERE TaskIndex = ? AND LineNumber = 1", {key});
    w.openTask = third.first;
    testsupport::Ui().expectBox(startup::Text(6956) + "\n\n" + startup::Text(6826), ui::vbNo);
    word::RefreshEstimateWordDocument(w, true);
    docx = LoadOrFail(path);
    EXPECT_EQ(docx.TableTextsAfter("T1"), std::vector<QStringList>({{"changed", "", ""}}));
    EXPECT_EQ(docx.TableTextsAfter("T3")[0][0], "A1");
    EXPECT_EQ(StylesAround(path, "T1"), QStringList({startup::Text(5045), "TM 1"}));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    // The attachment's work file held by another program: its row says so with the path,
    // the other rows are written as usual.
    const QString workFile = g.TempFolder + "TRWordMerge1.docx";
    testsupport::WriteFile(workFile, "held");
    shell::FileLock other;
    ASSERT_TRUE(other.lock(workFile, shell::FileLock::Mode::Shared));
    w.SetTasks({first, added, second, third});
    word::RefreshEstimateWordDocument(w, false);
    docx = LoadOrFail(path);
    EXPECT_EQ(docx.TableTextsAfter("T2"),
              std::vector<QStringList>({{"B1", "", ""}, {startup::Text(3435) + " " + workFile}}));
    EXPECT_EQ(docx.TableTextsAfter("T1"), std::vector<QStringList>({{"changed", "", ""}}));
}

} // namespace
