// An article of an article window put in the place of a nomenclature article, on
// an estimate opened by the main window and a real article base: the article
// window's tool and a drop of its sheet on view N, then the minute records read
// back from the estimate's database.
#include "NomenclatureFixture.h"

#include "articles/ListArtMatrix.h"
#include "attachments/LineAttachments.h"
#include "database/ArticleDatabase.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/Twips.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/WindowDrag.h"
#include "transfer/Globals.h"
#include "transfer/NomenclatureReplacement.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QCheckBox>
#include <QDragMoveEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <optional>

using namespace mainwindowtest;

namespace nomenclaturereplacetest {

using startup::Text;

constexpr int UsdCurrency = 2;

class NomenclatureReplace : public nomenclaturetest::NomenclatureFixture {
protected:
    void SetUp() override
    {
        // Comes first because the steps below need the test home and the settings it prepares.
        NomenclatureFixture::SetUp();
        transfer::G().NomenclatureReplaceFields = transfer::NomenclatureReplaceFieldsAtStart; // as at start-up
        startup::Globals& g = startup::G();
        g.MenusReady = true;
        g.DatabaseDirectories[1] = testsupport::Home() + "Bases1/";
        QDir().mkpath(g.DatabaseDirectories[1]);
        basePath = g.DatabaseDirectories[1] + "Maison.trb";
        // A true result stands for a failure here, hence ASSERT_FALSE.
        ASSERT_FALSE(database::CreateArticleDatabase(g.DatabaseDirectories[1], "Maison.trb", {}));
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(basePath);
        // Each value differs from what the minute lines hold, so a copied field can be told from a
        // kept one: price 9.5 against 2, discount 5 against 10, time 0.25 against 1.5. The
        // description carries a line break to exercise its removal.
        base.Execute("INSERT INTO Articles (Description, Reference, Familly, UserDefinedField, Supplier, Unit, "
                     "HardPrice, PriceOff, WorkTime, KindOfWork, SupplyKind, Currencies) VALUES "
                     "(?, 'P2', 'FAM', 'UF', 'SUP', 'm', 9.5, 5, 0.25, 2, 3, 'usd')",
                     {QStringLiteral("Prise\r\ndouble")});
        base.Close();
        // The article's two lines: view N groups them under the total row 4.
        OpenGroupedArticle();
        // Gives the lines a time and a labour kind unlike the article's 0.25 and 2, so that a test
        // can prove they were left alone.
        w->WPRObject.Execute("UPDATE Minute SET Unit = 'u', TimePerUnit = 1.5, TimeKind = 1, FreeField = '' "
                             "WHERE LineNumber = 1 AND TaskIndex IN (?, ?)",
                             {keys[0], keys[1]});
        // The article names its currency 'usd' in lower case while the estimate's table says 'USD'
        // at index 2; the first test expects the line to receive that index, so the match must
        // ignore case.
        startup::G().Estimates.CurrencyCodes[std::size_t(w->QuotationID)][UsdCurrency] = QStringLiteral("USD");
        w->Options.NomGroupTheRows = transfer::NomGroupedRows;
        ASSERT_TRUE(transfer::OpenArticleWindowOn(basePath, 1, nullptr));
        articleWindow = qobject_cast<articles::ListArtMatrix*>(transfer::ArticleWindowShowing(basePath));
        ASSERT_TRUE(articleWindow);
        // The article sheet may fill only once events are processed, so wait up to five seconds
        // for the reference in column 3 before choosing row 1 as the article to insert.
        ASSERT_TRUE(QTest::qWaitFor([&] { return articleWindow->F1BookART->sheet().text(1, 3) == "P2"; }, 5000));
        articleWindow->F1BookART->setRow(1);
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped early or the window is already destroyed. Closing
        // comes before the base teardown, which drops the dialog handler and takes down the rest.
        if (articleWindow)
            articleWindow->close();
        NomenclatureFixture::TearDown();
    }

    QVariant Line(const QString& key, const char* name) const { return NomenclatureFixture::Line(key, 1, name); }

    // The replace dialog answers with these boxes ticked (none: cancelled); its question is kept.
    void AnswerDialog(std::optional<qint32> ticked)
    {
        // The answer is captured by value because the handler runs after this function has
        // returned. It stays installed until the next call or TearDown, and counts each dialog it
        // answers.
        database::G().RunModal = [this, ticked](QDialog& dialog) {
            auto* replace = dynamic_cast<transfer::NomArt*>(&dialog);
            ASSERT_TRUE(replace);
            question = replace->Label1->text();
            ++dialogs;
            // Saves a picture of the dialog only when the environment variable names a folder; the
            // checks do not depend on it.
            if (const QString shots = qEnvironmentVariable("ZERADERU_SHOTS"); !shots.isEmpty())
                replace->grab().save(shots + "/nomart.png");
            if (!ticked)
                return replace->Command2->click();
            // Bit n of the mask drives box n, and every box is set either way, so the boxes
            // remembered from before cannot leak into the answer. A mask of 0 clears them all.
            for (int box = 0; box < transfer::NomenclatureReplaceBoxCount; ++box)
                replace->SSCheck1[std::size_t(box)]->setChecked((*ticked >> box) & 1);
            replace->Command1->click();
        };
    }

    // True means the tool took the click, not that an article was replaced: the refused rows below
    // also expect true.
    bool ClickReplaceTool() { return articleWindow->SSActiveToolBars1->clickTool("ID_InsertOneOnly"); }

    QString basePath;
    QPointer<articles::ListArtMatrix> articleWindow;
    QString question;
    int dialogs = 0;
};

// With the remembered boxes the article's values go into the line behind the total row
// and on to the other line of the article; time and labour kind stay.
TEST_F(NomenclatureReplace, TheToolReplacesTheArticleInEveryLineOfTheRow)
{
    AnswerDialog(transfer::NomenclatureReplaceFieldsAtStart);
    ASSERT_TRUE(articleWindow->SSActiveToolBars1->tool("ID_InsertOneOnly")->enabled());
    ASSERT_TRUE(ClickReplaceTool());

    // One question covers both lines of the row.
    ASSERT_EQ(dialogs, 1);
    EXPECT_TRUE(question.contains("Câble / ref-1")) << question.toStdString();
    EXPECT_TRUE(question.contains(startup::RemoveCarriageReturns("Prise\r\ndouble") + " / P2"));
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(Line(key, "Description").toString(), startup::RemoveCarriageReturns("Prise\r\ndouble"));
        EXPECT_EQ(Line(key, "Reference").toString(), "P2");
        EXPECT_EQ(Line(key, "Familly").toString(), "FAM");
        EXPECT_EQ(Line(key, "UserDefinedField").toString(), "UF");
        EXPECT_EQ(Line(key, "Supplier").toString(), "SUP");
        EXPECT_EQ(Line(key, "Unit").toString(), "m");
        EXPECT_DOUBLE_EQ(Line(key, "PricePerUnit").toDouble(), 9.5);
        EXPECT_DOUBLE_EQ(Line(key, "PriceOff").toDouble(), 5);
        EXPECT_EQ(Line(key, "SupplyKind").toInt(), 3);
        // The line stores the index of the currency in the estimate's table, not the article's
        // code.
        EXPECT_EQ(Line(key, "LocalDouble").toInt(), UsdCurrency);
        EXPECT_DOUBLE_EQ(Line(key, "TimePerUnit").toDouble(), 1.5);
        EXPECT_EQ(Line(key, "TimeKind").toInt(), 1);
        EXPECT_EQ(Line(key, "DatabaseSource").toString(), "01 - Maison.trb");
    }
    // The fixture cleared this flag after filling the sheet, so only the replacement can have set
    // it.
    EXPECT_TRUE(w->NeedToSave);
    EXPECT_EQ(transfer::G().NomenclatureReplaceFields, transfer::NomenclatureReplaceFieldsAtStart);
    EXPECT_TRUE(articleWindow->isEnabled());
}

// An article dragged from the article sheet and dropped on the total row replaces it; the
// boxes chosen are remembered for the next time.
TEST_F(NomenclatureReplace, ADropOnTheNomenclatureReplacesTheArticle)
{
    // The mask of a single box, its bit number being the box's index.
    const qint32 reference = qint32(1) << transfer::ReplaceReference;
    AnswerDialog(reference);
    // The drop is aimed by pixel position, so the window must have a size and the view must be
    // visible.
    frame->resize(1200, 900);
    frame->show();
    w->showMaximized();
    sheet::SheetView* view = w->F1Book1(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 2000));
    // The cursor on the article's title, in a column in sight; the drop moves it.
    Sheet().setActiveCell(1, Col(PriceField));
    // With this grouping row 1 is refused with a beep, so a replacement can only succeed if the
    // drop itself moved the cursor to row 4.
    view->ShowActiveCell();
    QCoreApplication::processEvents();
    // Must outlive the three events below, which only borrow the pointer.
    std::unique_ptr<QMimeData> data(
        startup::MakeWindowDragData({startup::DragSourceKind::ArticleSheet, articleWindow->MyID}));
    int x = 0, y = 0, width = 0, height = 0;
    // The rectangle comes back in twips relative to the view, while the events go to its viewport,
    // hence the conversion and mapping below. A height of 1200 twips is cut to 200, so the aim is
    // 100 below the top instead of 600.
    view->RangeToTwips(4, Col(PriceField), 4, Col(PriceField), x, y, width, height);
    // Near the row's top: a row made high by its wrapped texts may reach past the view.
    const QPoint at = view->viewport()->mapFrom(
        view, QPoint(ui::TwipsToPixelsX(x + width / 2), ui::TwipsToPixelsY(y + std::min(height, 200) / 2)));
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &move);
    // Events sent by hand reach the view even after a refused move, so acceptance has to be
    // checked before dropping.
    ASSERT_TRUE(move.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(view->viewport(), &dropped);

    ASSERT_EQ(dialogs, 1);
    for (const QString& key : keys) {
        EXPECT_EQ(Line(key, "Reference").toString(), "P2");
        EXPECT_EQ(Line(key, "Description").toString(), "Câble");
        EXPECT_DOUBLE_EQ(Line(key, "PricePerUnit").toDouble(), 2);
        // The source follows the new article although only the reference box was ticked.
        EXPECT_EQ(Line(key, "DatabaseSource").toString(), "01 - Maison.trb");
    }
    EXPECT_EQ(transfer::G().NomenclatureReplaceFields, reference);
}

// With the window's two boxes ticked the article's document (stored as it is) and its zipped
// workbook go to both lines; the workbook giving the values, price and time are replaced too.
TEST_F(NomenclatureReplace, TheArticlesDocumentAndWorkbookGoToEveryLine)
{
    const QByteArray document = "the article's own document, long enough to be one";
    const QByteArray workbook = "the article's calculation workbook, long enough";
    const QString home = testsupport::Home();
    testsupport::WriteFile(home + "notice.doc", document);
    testsupport::WriteFile(home + "article.VTS", workbook);
    // The workbook is stored zipped whereas the document goes in as a plain file, so the two take
    // different paths to the lines.
    ASSERT_EQ(zip::AddFile(home + "article.zip", home + "article.VTS"), zip::ZipOk);
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(basePath);
        // The base holds the single article inserted in SetUp, so the first record is the right
        // one.
        dao::Recordset article = base.OpenRecordset("SELECT * FROM Articles");
        article.Edit();
        EXPECT_EQ(database::StoreFileInField(article("DataTextString"), home + "notice.doc"), "");
        EXPECT_EQ(database::StoreFileInField(article("SpreadSheet"), home + "article.zip"), "");
        article.Update();
        article.Close();
        base.Close();
    }
    articleWindow->SSCheck3->setChecked(true);
    articleWindow->SSCheck1->setChecked(true);
    AnswerDialog(qint32(1) << transfer::ReplaceReference);
    ASSERT_TRUE(ClickReplaceTool());

    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(Attached(key, attachments::AttachedFile::Document), document);
        EXPECT_EQ(Attached(key, attachments::AttachedFile::Workbook), workbook);
        EXPECT_EQ(Line(key, "Reference").toString(), "P2");
        // Only the reference box is ticked, yet price and time change, unlike in the drop test
        // where the price stays 2: here they come along with the workbook.
        EXPECT_DOUBLE_EQ(Line(key, "PricePerUnit").toDouble(), 9.5);
        EXPECT_DOUBLE_EQ(Line(key, "TimePerUnit").toDouble(), 0.25);
        EXPECT_EQ(Line(key, "Description").toString(), "Câble");
    }
    EXPECT_TRUE(QFile::exists(startup::G().TempFolder + "TRTempDOC.DOC"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// Rows that give no dialog or whose line keeps its article, and answers that change nothing.
TEST_F(NomenclatureReplace, RefusedRowsAndEmptyAnswersLeaveTheLines)
{
    struct Case {
        const char* what;
        // Goes into NomGroupTheRows and decides, together with the row, whether there is an
        // article to replace.
        int grouping;
        int row;
        // The letter that matters sits in the fourth position, hence the three leading spaces.
        const char* status; // FreeField of the lines
        bool locked;        // GroupChangeIsLocked
        std::optional<qint32> answer;
        int box; // the message's text, 0 for none
        int beeps;
        int dialogs;
    };
    // The two 'U' rows differ in the lock: locked gives message 3474 and no dialog, unlocked lets
    // the dialog open. An empty answer differs from an answer of 0, the first cancelling and the
    // second confirming with no box ticked.
    const Case cases[] = {
        {"grouped, first row", transfer::NomGroupedRows, 1, "", false, 3903, 0, 1, 0},
        {"keys-only grouping", transfer::NomNoReplacement, 4, "", false, 3903, 1419, 0, 0},
        {"price request", transfer::NomGroupedRows, 4, "   R", false, 3903, 3474, 0, 0},
        {"configuration header", transfer::NomOneRowPerLine, 2, "   T", false, 3903, 3474, 0, 0},
        {"locked group line", transfer::NomOneRowPerLine, 2, "   U", true, 3903, 3474, 0, 0},
        {"cancelled", transfer::NomOneRowPerLine, 2, "   U", false, std::nullopt, 0, 0, 1},
        {"nothing ticked", transfer::NomOneRowPerLine, 2, "", false, 0, 0, 0, 1},
    };
    // The fixture hides the line rows under the total; the one-row-per-line cases put the cursor
    // on row 2.
    Sheet().setRowHidden(2, 3, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, since the "nothing ticked" answer stores 0.
        transfer::G().NomenclatureReplaceFields = 3903;
        w->Options.NomGroupTheRows = qint16(c.grouping);
        w->Options.GroupChangeIsLocked = c.locked;
        w->WPRObject.Execute("UPDATE Minute SET FreeField = ? WHERE LineNumber = 1 AND TaskIndex IN (?, ?)",
                             {QString::fromLatin1(c.status), keys[0], keys[1]});
        Sheet().setActiveCell(c.row, Col(DescriptionField));
        dialogs = 0;
        AnswerDialog(c.answer);
        // Scripted before the click, because the message appears while the click is being handled.
        if (c.box)
            testsupport::Ui().expectBox(Text(c.box));
        // The beep counter runs on through the cases, so only the difference counts.
        const int beeps = testsupport::Ui().beeps();
        ASSERT_TRUE(ClickReplaceTool());
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(testsupport::Ui().beeps() - beeps, c.beeps);
        EXPECT_EQ(dialogs, c.dialogs);
        for (const QString& key : keys)
            EXPECT_EQ(Line(key, "Reference").toString(), "ref-1");
        EXPECT_FALSE(w->NeedToSave);
        // A cancelled dialog keeps the remembered 3903, while confirming with nothing ticked
        // remembers 0. In the refused cases the answer equals the preset, so the value is simply
        // unchanged.
        EXPECT_EQ(transfer::G().NomenclatureReplaceFields, c.answer ? *c.answer : 3903);
        EXPECT_TRUE(articleWindow->isEnabled());
    }
    // The line-row mode replaces the row's own line only.
    w->Options.GroupChangeIsLocked = false;
    // The grouping is still one row per line from the last case. Row 2 carries the key of the
    // first task, so the second must keep 'ref-1', whereas the grouped total row changed both.
    w->WPRObject.Execute("UPDATE Minute SET FreeField = '   U' WHERE LineNumber = 1 AND TaskIndex = ?", {keys[0]});
    Sheet().setActiveCell(2, Col(DescriptionField));
    AnswerDialog(qint32(1) << transfer::ReplaceReference);
    ASSERT_TRUE(ClickReplaceTool());
    EXPECT_EQ(Line(keys[0], "Reference").toString(), "P2");
    EXPECT_EQ(Line(keys[1], "Reference").toString(), "ref-1");
}

} // namespace nomenclaturereplacetest
