// The document package: headings written once and rewritten in place, the
// rest of the document kept as it was, heading fonts by the tree's depth.
#include "WordTestWindow.h"

#include "exchange/word/Docx.h"
#include "exchange/word/TaskBookmarks.h"
#include "platform/zip/Members.h"
#include "startup/MainSettings.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

namespace {

using word::Docx;
using wordtest::LoadOrFail;
using wordtest::MasterTemplate;
using wordtest::TaskBookmarks;

// Saving to a real file and loading it again makes the checks see what was stored, not what the
// object still holds in memory. The path is returned even when saving failed, which is recorded as
// a test failure.
QString SavedCopy(const Docx& docx, const QString& name)
{
    const QString path = testsupport::Home() + name;
    QString error;
    EXPECT_TRUE(docx.Save(path, error)) << error.toStdString();
    return path;
}

TEST(Docx, HeadingsAreWrittenInOrderAndARefreshRewritesAddsAndRemovesThem)
{
    Docx docx = LoadOrFail(MasterTemplate());
    ASSERT_TRUE(docx.HasBookmark("summary"));
    // The numbers run backwards so that the order checked can only come from the list, not from
    // sorting the bookmarks. The ampersand and quotes in the last text have to be escaped in the
    // XML and come back unchanged.
    docx.WriteHeadings(
        {{"T3", "Gros oeuvre - murs", 1}, {"T2", "Fondations", 2}, {"T1", "Électricité & \"courants\"", 1}}, false);
    Docx saved = LoadOrFail(SavedCopy(docx, "first.docx"));
    EXPECT_EQ(TaskBookmarks(saved), QStringList({"T3", "T2", "T1"}));
    EXPECT_EQ(saved.ParagraphTextOf("T1"), "Électricité & \"courants\"");
    EXPECT_EQ(saved.HeadingLevelOf("T2"), 2);
    EXPECT_TRUE(saved.HasBookmark("summary"));

    // A refresh: T2 renamed and deeper, T4 new between T3 and T2, T1 gone; a bookmark
    // of the user's own stays.
    saved.WriteHeadings({{"T3", "Gros oeuvre", 1}, {"T4", "Charpente", 2}, {"T2", "Fondations profondes", 3}}, true);
    // The refresh ran on a reloaded document, so the old headings had to be found through the
    // bookmarks stored in the file.
    Docx refreshed = LoadOrFail(SavedCopy(saved, "second.docx"));
    EXPECT_EQ(TaskBookmarks(refreshed), QStringList({"T3", "T4", "T2"}));
    EXPECT_EQ(refreshed.ParagraphTextOf("T2"), "Fondations profondes");
    EXPECT_EQ(refreshed.HeadingLevelOf("T2"), 3);
    EXPECT_FALSE(refreshed.HasBookmark("T1"));
}

// The parts the program does not edit, and white space inside the text, come back as they were.
TEST(Docx, WhatTheProgramDoesNotEditIsKept)
{
    QList<zip::Member> members;
    ASSERT_EQ(zip::ReadMembers(MasterTemplate(), members), 0);
    for (zip::Member& member : members) {
        // This needs an empty paragraph written exactly as `<w:p/>` in the template. Without one
        // nothing is replaced, and the checks for Table1 and the lone space below fail.
        if (member.name == "word/document.xml")
            member.data.replace("<w:p/>",
                                "<w:p><w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:t>Fin</w:t>"
                                "</w:r><w:bookmarkStart w:id=\"7\" w:name=\"Table1\"/><w:bookmarkEnd w:id=\"7\"/>"
                                "</w:p>");
    }
    // The length is given explicitly, and the line-end bytes would expose any treatment of the
    // part as text.
    members.push_back({"word/media/image1.png", QByteArray("\x89PNG\r\n\x1a\n", 8)});
    const QString edited = testsupport::Home() + "edited.docx";
    ASSERT_EQ(zip::WriteMembers(edited, members), 0);

    Docx docx = LoadOrFail(edited);
    docx.WriteHeadings({{"T1", "Lot unique", 1}}, true);
    QList<zip::Member> after;
    ASSERT_EQ(zip::ReadMembers(SavedCopy(docx, "kept.docx"), after), 0);
    // The loop below pairs both lists by index, so a different count must stop the test here.
    // Members have to keep their order too.
    ASSERT_EQ(after.size(), members.size());
    for (int i = 0; i < members.size(); ++i) {
        EXPECT_EQ(after[i].name, members[i].name);
        if (!after[i].name.endsWith("document.xml")) {
            EXPECT_EQ(after[i].data, members[i].data) << after[i].name.toStdString();
        }
    }
    Docx reread = LoadOrFail(testsupport::Home() + "kept.docx");
    // Table1 starts with a T like the task bookmarks, yet has to survive a refresh whose list does
    // not name it.
    EXPECT_EQ(reread.BookmarkNames(), QStringList({"summary", "Table1", "T1"}));
    const auto document =
        std::find_if(after.begin(), after.end(), [](const auto& m) { return m.name == "word/document.xml"; });
    ASSERT_NE(document, after.end());
    // A text made of a single space is easily lost when XML is parsed and written again, which
    // would join words together.
    EXPECT_TRUE(document->data.contains("<w:t xml:space=\"preserve\"> </w:t>"));
}

TEST(Docx, APackageWithoutItsDocumentOrStylesIsRefused)
{
    QList<zip::Member> members;
    ASSERT_EQ(zip::ReadMembers(MasterTemplate(), members), 0);
    // The package stays a readable zip with its document, so its refusal can only come from the
    // absent styles. The other file is no zip at all.
    members.removeIf([](const zip::Member& m) { return m.name == "word/styles.xml"; });
    const QString noStyles = testsupport::Home() + "nostyles.docx";
    ASSERT_EQ(zip::WriteMembers(noStyles, members), 0);
    testsupport::WriteFile(testsupport::Home() + "text.docx", "pas un document");
    QString error;
    EXPECT_FALSE(Docx::Load(noStyles, error));
    EXPECT_FALSE(Docx::Load(testsupport::Home() + "text.docx", error));
}

// Sizes of Headings 1 to 7 by the deepest task: "I" or a flat tree keep the template's.
TEST(HeadingStyles, SizeByTheDeepestTaskUnlessKept)
{
    struct Case {
        // Two digits per level: "0101010000000000" has three pairs in use, so it is three levels
        // deep.
        QString deepestKey;
        QString letters;
        std::vector<int> sizes; // empty: as the template has them
    };
    const Case cases[] = {
        {"0101010000000000", "TS", {14, 14, 12, 12, 10, 10, 8}},
        {"0101010101010000", "T", {16, 16, 14, 14, 12, 12, 10}},
        {"0101010101010101", "T", {18, 18, 16, 16, 14, 14, 12}},
        {"0101010000000000", "TI", {}},
        {"0100000000000000", "T", {}},
    };
    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble());
    const Docx original = LoadOrFail(MasterTemplate());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deepestKey.toStdString() + " " + c.letters.toStdString());
        // The flat case passes no tasks at all; the others put the deepest key beside a
        // second-level one.
        wordtest::WordTestWindow w(
            c.deepestKey == "0100000000000000"
                ? QList<QPair<QString, QString>>{}
                : QList<QPair<QString, QString>>{{"0101000000000000", "A"}, {c.deepestKey, "B"}});
        w.state.TheParmsStringWord = c.letters;
        // A fresh copy for each case, so sizes set by one case cannot pass for the template's in
        // the next.
        Docx docx = original;
        word::ApplyHeadingStylesByDepth(w, docx);
        for (int level = 1; level <= 7; ++level) {
            const word::HeadingFont font = *docx.HeadingFontOf(level);
            if (c.sizes.empty()) {
                Docx kept = original;
                EXPECT_EQ(font.points, kept.HeadingFontOf(level)->points);
                continue;
            }
            EXPECT_EQ(font.points, c.sizes[size_t(level - 1)]) << level;
            // Odd levels are bold with a single underline, even ones are not bold and have a thick
            // underline. Level 3 therefore shares its size with level 4 but not its look.
            EXPECT_EQ(font.bold, level % 2 == 1);
            EXPECT_EQ(font.underline, level % 2 == 1 ? "single" : "thick");
            EXPECT_EQ(font.color, "000080");
            EXPECT_EQ(font.underlineColor, "800080");
        }
    }
}

} // namespace
