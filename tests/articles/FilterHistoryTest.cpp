/*
 * Exercises the per-base file of filter patterns that an article window offers in Combo1: its
 * name, what applying a pattern writes to it, what a reopened window reads back, and how the help
 * dialog erases it. The tests drive the window through keys, combo signals and buttons, then
 * compare ThePattern, the combo's entries and the bytes on disk. The window takes its list from
 * the file while opening, so a prepared file has to be in place before Open.
 */
#include "articles/FilterHistory.h"
#include "articles/HelpOnFilter.h"
#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "database/Globals.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using namespace articletest;
using startup::Text;

class FilterHistory : public ArticleWindowFixture {
protected:
    void TearDown() override
    {
        // The hook set by the help test captures that test's locals by reference, so it must not
        // outlive the test body.
        database::G().RunModal = nullptr;
        ArticleWindowFixture::TearDown();
    }
    // Entries in display order; the no-filter entry, Text(6342), is expected at index 0 with the
    // patterns after it.
    static QStringList Listed(ListArtMatrix& w)
    {
        QStringList items;
        for (int i = 0; i < w.Combo1->count(); ++i)
            items << w.Combo1->itemText(i);
        return items;
    }
    static void TypeFilter(ListArtMatrix& w, const QString& pattern)
    {
        // Keys are inserted at the cursor, so text left in the edit would become part of the
        // pattern. Return then applies it.
        w.Combo1->lineEdit()->clear();
        QTest::keyClicks(w.Combo1->lineEdit(), pattern);
        QTest::keyClick(w.Combo1->lineEdit(), Qt::Key_Return);
    }
};

TEST_F(FilterHistory, FileIsNamedPerBaseNameAndDirectoryDatedCopiesSharingIt)
{
    const QString settings = startup::G().UserSettingsFolder;
    struct Case {
        const char* base;
        int directory;
        const char* file;
    };
    // The directory number is padded to two digits, and a trailing bracketed stamp is dropped with
    // the space before it: "Tarif [0105].trb" and "Tarif [0106].trb" in directory 9 both give
    // "Tarif - 09.FLT". A name that is nothing but the stamp keeps it, since nothing else would be
    // left.
    const Case cases[] = {
        {"/b/Electricite.trb", 3, "Electricite - 03.FLT"},
        {"/b/Tarif [0105].trb", 9, "Tarif - 09.FLT"},
        {"/b/Tarif [0106].trb", 9, "Tarif - 09.FLT"},
        {"/b/[0105].trb", 10, "[0105] - 10.FLT"},
        {"/b/Abc", 1, "Abc - 01.FLT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(articles::FilterHistoryPath(QString::fromUtf8(c.base), c.directory),
                  settings + QString::fromUtf8(c.file))
            << c.base;
}

TEST_F(FilterHistory, AnAppliedPatternIsOfferedAgainAfterReopeningAndEscapeRestoresIt)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(40));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    TypeFilter(*w, QStringLiteral("CAB*"));
    EXPECT_EQ(w->ThePattern, "CAB*");
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 8);
    const QString file = startup::G().UserSettingsFolder + QStringLiteral("Perso - 03.FLT");
    // One pattern per line, ended by CR LF; the no-filter entry is not written.
    EXPECT_EQ(testsupport::ReadFile(file), "CAB*\r\n");
    // The same pattern again, in another case: kept once.
    TypeFilter(*w, QStringLiteral("cab*"));
    // Upper-casing before the comparison leaves open which of the two spellings is kept.
    EXPECT_EQ(testsupport::ReadFile(file).toUpper(), "CAB*\r\n");
    TypeFilter(*w, QStringLiteral("TUBE*"));
    EXPECT_EQ(Listed(*w), QStringList({Text(6342), "CAB*", "TUBE*"}));

    // Escape puts back the pattern in force.
    w->Combo1->lineEdit()->setText(QStringLiteral("GAI"));
    // setText only changes the displayed text; GAI was never applied, so TUBE* is still in force.
    QTest::keyClick(w->Combo1->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(w->Combo1->currentText(), "TUBE*");

    w->close();
    w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(Listed(*w), QStringList({Text(6342), "CAB*", "TUBE*"}));
    // The patterns survive the reopening but the filter does not: the window starts unfiltered.
    EXPECT_EQ(w->Combo1->currentText(), Text(6342));
    if (const QString shots = qEnvironmentVariable("ZERADERU_SCREENSHOTS"); !shots.isEmpty()) {
        w->Combo1->showPopup();
        w->Combo1->view()->window()->grab().save(shots + QStringLiteral("/filter-list.png"));
        w->Combo1->hidePopup();
    }
    // A pick of the no-filter entry removes the filter and remembers nothing new.
    w->Combo1->setCurrentIndex(2);
    // QComboBox does not emit activated for a change of index made by code, so the test emits it
    // to stand for the user's pick.
    Q_EMIT w->Combo1->activated(2);
    EXPECT_EQ(w->ThePattern, "TUBE*");
    w->Combo1->setCurrentIndex(0);
    Q_EMIT w->Combo1->activated(0);
    EXPECT_TRUE(w->ThePattern.isEmpty());
    // With no filter the scroll range covers all 40 articles again.
    EXPECT_EQ(w->VScroll1->maximum(), 40);
}

TEST_F(FilterHistory, ALongFileOffersTwentyFivePatternsAndTheHelpErasesIt)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(40));
    const QString file = startup::G().UserSettingsFolder + QStringLiteral("Perso - 03.FLT");
    // The file starts with the no-filter text, which must not show up as a second entry: 31 lines
    // are written, yet the combo holds 26 entries, Text(6342) plus P1* to P25*.
    QByteArray lines = Text(6342).toUtf8() + "\r\n";
    for (int i = 1; i <= 30; ++i)
        lines += QStringLiteral("P%1*\r\n").arg(i).toUtf8();
    testsupport::WriteFile(file, lines);
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Combo1->count(), 26);
    EXPECT_EQ(w->Combo1->itemText(25), "P25*");

    TypeFilter(*w, QStringLiteral("GAINE*"));
    const QStringList saved =
        QString::fromUtf8(testsupport::ReadFile(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The cap holds on writing too: the new pattern goes last and older lines make room for it.
    EXPECT_EQ(saved.size(), 25);
    EXPECT_EQ(saved.back(), "GAINE*");

    // The help lists the wildcards; its erase button deletes the file and drops the filter.
    QStringList shown;
    // Stands in for the modal run, so the click on Command1 below returns only after this body has
    // finished. A failed ASSERT here leaves just the lambda; the wildcard checks then fail on the
    // empty list.
    database::G().RunModal = [&](QDialog& dialog) {
        auto* help = qobject_cast<articles::HelpOnFilter*>(&dialog);
        ASSERT_TRUE(help);
        for (const QLabel* label : help->findChildren<QLabel*>())
            shown << label->text();
        if (const QString shots = qEnvironmentVariable("ZERADERU_SCREENSHOTS"); !shots.isEmpty())
            help->grab().save(shots + QStringLiteral("/filter-help.png"));
        help->Command2->click();
    };
    w->Command1->click();
    for (const char* wildcard : {"*", "?", "#", "[5-8]", "[K-S]", "[!K-S]"})
        EXPECT_TRUE(shown.contains(QLatin1String(wildcard))) << wildcard;
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(w->ThePattern.isEmpty());
    EXPECT_EQ(Listed(*w), QStringList({Text(6342)}));
    EXPECT_EQ(w->VScroll1->maximum(), 40);
}

} // namespace
