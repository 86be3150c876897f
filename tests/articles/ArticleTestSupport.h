// Article bases made by code for the article window's tests, and a stand-in
// estimate window whose view letter the tests choose.
#pragma once

#include "startup/MinuteArticleTarget.h"
#include "startup/MinuteSelection.h"
#include "startup/MinuteUndo.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace articles {
class ListArtMatrix;
}
namespace dao {
class Recordset;
}

namespace articletest {

struct Article {
    QString description, reference, family, userField, supplier;
    double price = 0;
    double discount = 0;
};

// Database directories 1 to 10 under the test's home, the temporary and
// user settings folders, the shared workspace, the window factory.
void SetUpArticleFolders();
QString DirectoryPath(int directory);

// A plain (or extended) article base with these articles.
QString MakeArticleBase(int directory, const QString& fileName, const std::vector<Article>& articles,
                        bool extended = false);
// Edits the article of `reference` in the base at `path`.
void EditArticle(const QString& path, const QString& reference, const std::function<void(dao::Recordset&)>& edit);
// `count` articles "ART00001" ... with a description from a few words.
std::vector<Article> NumberedArticles(int count);

// Opens the window on a base as the chooser's choice does; null when nothing opened.
articles::ListArtMatrix* OpenWindow(const QString& path, int directory);

// Opens article windows on bases made by the test and closes them after it.
class ArticleWindowFixture : public testing::Test {
protected:
    void SetUp() override { SetUpArticleFolders(); }
    void TearDown() override;
    articles::ListArtMatrix* Open(const QString& path, int directory = 3)
    {
        articles::ListArtMatrix* w = OpenWindow(path, directory);
        if (w)
            windows.push_back(w);
        return w;
    }
    std::vector<QPointer<articles::ListArtMatrix>> windows;
};

class EstimateStandIn : public QWidget,
                        public startup::EstimateWindowBase,
                        public startup::MinuteArticleTarget,
                        public startup::MinuteSelection,
                        public startup::MinuteUndo {
public:
    // Registered as the active estimate in slot 0, showing view `letter`.
    explicit EstimateStandIn(const QString& letter);
    ~EstimateStandIn() override;
    void GiveFocusTOActiveControl() override { ++focusReturns; }
    bool DefaultArticleBase(int& directory, QString& fileName) const override
    {
        directory = defaultDirectory;
        fileName = defaultBase;
        return !defaultBase.isEmpty();
    }
    int OnAconfig() override { return configurationBlock; }
    bool InsertingFromBOQ() const override { return insertingFromBOQ; }
    bool ClosesArticleWindowAfterInsert() const override { return closeAfterInsert; }
    QString DatabaseLanguage() const override { return databaseLanguage; }
    void KeepLastLineBeforeReplacing() override { ++lastLinesKept; }
    void CommitAndBeginTrans(qint16 mode, const QString& text) override
    {
        if (mode == 0)
            undoPoints << text;
    }
    int focusReturns = 0;
    int lastLinesKept = 0;      // calls before a replacing transfer
    QStringList undoPoints;     // the labels of the undo points taken
    int configurationBlock = 0; // what OnAconfig answers
    int defaultDirectory = 0;
    QString defaultBase;           // the estimate's default article base, none when empty
    bool insertingFromBOQ = false; // inserting into a task of the bill of quantities
    bool closeAfterInsert = false; // the option that closes the article window after an insertion
    QString databaseLanguage;      // the language of the descriptions the estimate takes
};

} // namespace articletest
