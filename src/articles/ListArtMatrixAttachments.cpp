// The calculation workbook of an article: the marks of the current article's
// attachments, its workbook opened in the workbook window and stored back,
// removed, and the values a driving workbook gives the article.
#include "articles/ListArtMatrix.h"

#include "attachments/SpreadMinutes.h"
#include "database/ArticleRebuild.h"
#include "database/DirectoryFiles.h"
#include "database/FieldFiles.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/ArticleWorkbook.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

namespace articles {

using startup::Text;

namespace {

constexpr int WorkbookShownFrom = 1;   // characters of SpreadSheet from which the workbook counts as there
constexpr int WorkbookDrivesFrom = 11; // ... from which it opens in browse mode and gives values
constexpr int InformationOnly = -1;    // RealDotHeight of a workbook kept for information

// Stays 0 when the field is missing or reading it raises an error, since the assignment is then
// not reached. A base without the attachment fields is so treated like an article with nothing
// attached.
int FieldSize(const dao::Recordset& records, const QString& field)
{
    int size = 0;
    dao::ErrorNumberOf([&] { size = int(records.Fields(field).Value().toByteArray().size()); });
    return size;
}

} // namespace

// The three marks share column 7 of the grid and start hidden; Timer3_Timer alone decides here
// which of them the current article shows.
void ListArtMatrix::BuildAttachmentMarks(QGridLayout* grid)
{
    Image2 = new QLabel(Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(20, 20));
    Image2->setToolTip(Text(889));
    Image3 = new QLabel(Frame1);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(20, 20));
    Label4 = new QLabel(Text(9252), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold"));
    for (QLabel* mark : {Image2, Image3, Label4})
        mark->hide();
    grid->addWidget(Image2, 3, 7, Qt::AlignCenter);
    grid->addWidget(Image3, 4, 7, Qt::AlignCenter);
    grid->addWidget(Label4, 0, 7, Qt::AlignCenter);
    // Being single shot, the timer begins its 250 ms again when started while pending, so a run of
    // restarts leads to one evaluation of the workbook, after the last of them.
    Timer3 = new QTimer(this);
    Timer3->setSingleShot(true);
    Timer3->setInterval(250);
    connect(Timer3, &QTimer::timeout, this, &ListArtMatrix::Timer3_Timer);
}

// Edit mode alone is not enough: a price book or a virtual base keeps its attachments from being
// removed, whatever the size of the fields.
bool ListArtMatrix::AttachmentsInEditModeAllowed() const
{
    return SharedModeEdit == EditMode && !base_.kind.priceBook && !base_.kind.virtualBase;
}

// The marks and tools follow the current article; a driving workbook gives it its values.
void ListArtMatrix::Timer3_Timer()
{
    // The method is also called directly after a workbook is stored or an attachment removed.
    // Stopping the timer first drops a pending timeout, which would do the same evaluation a
    // second time.
    Timer3->stop();
    toolbar::Tool* calcul = SSActiveToolBars1->tool(QStringLiteral("ID_Calcul"));
    toolbar::Tool* kill = SSActiveToolBars1->tool(QStringLiteral("ID_KillCalcul"));
    // Without a current record the marks, tools and totals keep the state they had.
    if (!PositionRecordset())
        return;
    const dao::Recordset records = list_.recordset();
    const bool edit = SharedModeEdit == EditMode;
    toolbar::Tool* text = SSActiveToolBars1->tool(QStringLiteral("ID_Text"));
    toolbar::Tool* killText = SSActiveToolBars1->tool(QStringLiteral("ID_KillText"));
    kill->setEnabled(false);
    const bool document = FieldSize(records, QStringLiteral("DataTextString")) > 0;
    Image3->setVisible(document);
    killText->setEnabled(edit && document && AttachmentsInEditModeAllowed());
    // Only browse mode ties this tool to an existing document. In edit mode its state is left
    // alone here, as is that of ID_Calcul further down.
    if (!edit)
        text->setEnabled(document && !base_.kind.priceBook && !base_.kind.virtualBase);
    // Hidden before the size is looked at, so the label of the previous article does not stay when
    // this one has no workbook to evaluate.
    Label4->hide();
    const int workbook = FieldSize(records, QStringLiteral("SpreadSheet"));
    Image2->setVisible(workbook >= WorkbookShownFrom);
    kill->setEnabled(edit && workbook >= WorkbookShownFrom && AttachmentsInEditModeAllowed());
    if (!edit)
        calcul->setEnabled(workbook >= WorkbookDrivesFrom && !base_.kind.priceBook && !base_.kind.virtualBase);
    // A field of 5 bytes, for instance, shows Image2 and can be removed in edit mode, but it ends
    // here without giving the article any values.
    if (workbook < WorkbookDrivesFrom || !transfer::HasWorkbookToEvaluate(records))
        return;
    const ui::BusyCursor busy;
    // The place of the article is kept before the evaluation and set again before Edit, so the
    // values go to the record they were computed from even if the evaluation moves the cursor.
    const QByteArray bookmark = records.Bookmark();
    Label4->show();
    const transfer::WorkbookEvaluation evaluation =
        transfer::EvaluateArticleWorkbook(records, transfer::WorkbookQuantity::Left, false);
    // Without values nothing is written to the article. A real failure puts the same text in all
    // three totals, while WorkbookFailure::None leaves them as they were.
    if (!evaluation.values) {
        if (evaluation.failure != transfer::WorkbookFailure::None)
            for (int i = 0; i < 3; ++i)
                ShowTotal[std::size_t(i)]->setText(Text(2441));
        return;
    }
    const transfer::WorkbookValues& values = *evaluation.values;
    dao::Recordset target = records;
    // WriteRefused is tested first, so after one refusal no further write is tried, for this
    // article or the next ones. The three fields go through a single Edit and Update and are
    // therefore stored together or not at all.
    if (!WriteRefused && dao::ErrorNumberOf([&] {
                             target.setBookmark(bookmark);
                             target.Edit();
                             target.Fields(QStringLiteral("WorkTime")).setValue(values.workTime);
                             target.Fields(QStringLiteral("HardPrice")).setValue(values.unitPrice);
                             target.Fields(QStringLiteral("PriceOff")).setValue(values.discount);
                             target.Update();
                         }) != 0) {
        // The cancel has its own guard because the error may have come before Edit took effect, in
        // which case cancelling can fail as well.
        dao::ErrorNumberOf([&] { target.CancelUpdate(); });
        WriteRefused = true;
    }
    // CalcWriteWarned limits the message to one, although this code runs again for other articles.
    // The values are still shown below, even when they could not be stored.
    if (WriteRefused && !CalcWriteWarned) {
        CalcWriteWarned = true;
        ui::MsgBox(Text(1404), ui::vbCritical);
    }
    ShowTotal[0]->setText(PriceText(values.unitPrice));
    // Three decimals with the user's separator: a discount of 12.5 reads "12,500 %" when
    // DecimalSeparator is a comma.
    ShowTotal[1]->setText(
        QString::number(values.discount, 'f', 3).replace(QLatin1Char('.'), startup::G().DecimalSeparator) +
        QStringLiteral(" %"));
    // The discount is a percentage: a unit price of 200 with a discount of 15 gives 200 * (1 -
    // 0.15) = 170.
    ShowTotal[2]->setText(PriceText(values.unitPrice * (1 - values.discount / 100)));
    ShowInfo[6]->setText(TimeAndKindText(values.workTime));
}

// "ID_Calcul": the article's workbook in the workbook window; in edit mode what it saves goes back into the article.
void ListArtMatrix::OpenArticleWorkbook()
{
    if (SharedModeEdit == EditMode && !CheckFullRights(false))
        return GiveFocusToSSSheet();
    if (!PositionRecordset()) {
        QApplication::beep();
        return;
    }
    if (OfferRebuildOfOlderLayout())
        return;
    startup::Globals& g = startup::G();
    const dao::Recordset records = list_.recordset();
    const QString work = attachments::WorkbookWorkFile();
    // The size test comes first, so nothing is written to disk for a field of 9 bytes or fewer. An
    // empty name from the dump counts as no workbook.
    const bool extracted =
        FieldSize(records, QStringLiteral("SpreadSheet")) > 9 &&
        !transfer::DumpArticleFile(records, QStringLiteral("SpreadSheet"), QFileInfo(work).fileName(), 7233)
             .name.isEmpty();
    // The path of the work file does not depend on the article. A file left from another one would
    // pass the existence tests below and could be stored into this article.
    if (!extracted)
        startup::DeleteFileIfExists(work, true);
    const bool edit = SharedModeEdit == EditMode;
    attachments::WorkbookLine line;
    // The order is that of the places in line.values. The null entry at index 2 has no field
    // behind it and is filled with "1".
    const std::array<const char*, 8> fields = {
        "Description", "Unit", nullptr, "Reference", "Supplier", "Familly", "UserDefinedField", "Comment"};
    for (std::size_t i = 0; i < fields.size(); ++i)
        line.values[i] = fields[i] ? list_.Field(QLatin1String(fields[i])).toString() : QStringLiteral("1");
    const QVariant description = list_.Field(QStringLiteral("Description"));
    // The workbook window takes its orders from these globals, so they are set before it is built.
    // LOAD is given only when a file was extracted and is really there.
    g.DialogReply = extracted && QFileInfo::exists(work) ? QStringLiteral("LOAD") : QString();
    g.DialogParam1 = (description.isNull() ? Text(1309) : description.toString().trimmed()) + QLatin1Char(' ') +
                     Text(edit ? 2291 : 1726);
    // Everything is locked in browse mode, and also in edit mode for a user without the articles
    // right.
    g.DialogParam2 = edit && HoldsArticlesRight() ? QString() : QStringLiteral("LOCKALL");
    g.DialogParam3.clear();
    g.DialogParam7.clear();
    {
        attachments::SpreadMinutes window(line, this);
        database::RunModal(window);
    }
    g.DialogParam2.clear();
    // The answers are copied out before the globals are cleared, so the next dialog using them
    // does not find the replies of this one.
    const bool picked = g.DialogReply.compare(QLatin1String("PICKTHEFILE"), Qt::CaseInsensitive) == 0;
    const QString returned = g.DialogParam1.toUpper();
    g.DialogReply.clear();
    g.DialogParam1.clear();
    // Three conditions guard the store: the user picked the file, the window was opened in edit
    // mode, and the file exists. Any returned text other than these three stores the workbook for
    // information only.
    if (picked && edit && QFileInfo::exists(work))
        StoreArticleWorkbook(work, returned == QLatin1String("PICKCALC") ||
                                       returned == QLatin1String("PICKCALCANDQUANTITY") ||
                                       returned == QLatin1String("PICKQUANTITY"));
    GiveFocusToSSSheet();
}

// The work file zipped into SpreadSheet; the article then takes its values unless the workbook is for information.
void ListArtMatrix::StoreArticleWorkbook(const QString& work, bool givesValues)
{
    // Zipping comes before the record is touched, so a failure here leaves the article unchanged.
    // ZipArticleFile returns the text of the failure, or an empty one on success.
    const QString archive = startup::G().TempFolder + QStringLiteral("XLMINFILE.ZIP");
    if (const QString zipped = transfer::ZipArticleFile(work, archive); !zipped.isEmpty()) {
        ui::MsgBox(zipped, ui::vbCritical);
        return;
    }
    if (!PositionRecordset()) {
        QApplication::beep();
        return;
    }
    dao::Recordset records = list_.recordset();
    QString failure;
    dao::Error error(0, QString());
    if (dao::ErrorNumberOf(
            [&] {
                records.Edit();
                // Two kinds of failure meet here. StoreFileInField reports by its text, and the
                // edit is cancelled inside the block; a database error leaves the block and is
                // handled after it.
                failure = database::StoreFileInField(records.Fields(QStringLiteral("SpreadSheet")), archive);
                // Written in the same update as the workbook, so the article never holds a new
                // workbook with the mark of the old one.
                if (failure.isEmpty())
                    records.Fields(QStringLiteral("RealDotHeight")).setValue(givesValues ? 0 : InformationOnly);
                if (failure.isEmpty())
                    records.Update();
                else
                    records.CancelUpdate();
            },
            &error) != 0) {
        dao::ErrorNumberOf([&] { records.CancelUpdate(); });
        failure = error.Description();
    }
    if (!failure.isEmpty()) {
        ui::MsgBox(Text(7231) + QStringLiteral("\r\r") + failure, ui::vbCritical, Text(7232));
        return;
    }
    // Called directly instead of through the timer, so the marks and the values of the new
    // workbook appear at once.
    Timer3_Timer();
}

// A base without the attachment fields: the rebuild offered, after which the window closes. True when so.
bool ListArtMatrix::OfferRebuildOfOlderLayout()
{
    if (!database::HasOlderArticleLayout(ZeFullBaseName))
        return false;
    // The window closes after a Yes whatever became of the rebuild, because RebuildArticleBase
    // closes the base and does not open it again.
    if (ui::MsgBox(Text(1401) + QStringLiteral("\r\r") + Text(6812), ui::vbYesNo | ui::vbQuestion) == ui::vbYes) {
        RebuildArticleBase();
        CloseArticleWindow();
    }
    // True after a No as well: the caller must stop in both cases, as this base has no place for
    // the attachment.
    return true;
}

// The base copied into the current plain layout under its own name; the caller closes the window.
void ListArtMatrix::RebuildArticleBase()
{
    // Setting WriteRefused here also keeps Timer3_Timer from trying to write workbook values
    // later.
    if (WriteRefused || !CheckFullRights(true)) {
        WriteRefused = true;
        ui::MsgBox(Text(6931), ui::vbExclamation);
        return;
    }
    const ui::BusyCursor busy;
    // The progress callback lets events run, so the controls are disabled first; otherwise the
    // user could act on a window whose base is closed.
    EnableDisable(false);
    const QString caption = windowTitle();
    // Copied before CloseBase, so the rebuild does not depend on what closing leaves in the
    // member.
    const QString path = ZeFullBaseName;
    CloseBase();
    // The count drawn now and then, not at each of its steps.
    ui::EventPacer events(ui::EventPacer::ProgressDrawnEveryMs);
    const database::RebuildOutcome outcome =
        database::RebuildArticleBaseFile(path, [this, &events](int copied, int total) {
            setWindowTitle(Text(1861) + QStringLiteral(" %1/%2").arg(copied).arg(total));
            events.LetEventsRun();
        });
    setWindowTitle(caption);
    EnableDisable(true);
    switch (outcome.failed) {
    case database::RebuildOutcome::Failure::None: ui::MsgBox(Text(3682), ui::vbInformation); break;
    case database::RebuildOutcome::Failure::TempInUse:
        ui::MsgBox(Text(3494) + QLatin1Char(' ') + outcome.tempPath + QLatin1Char('.'), ui::vbExclamation);
        break;
    case database::RebuildOutcome::Failure::Create: ui::MsgBox(Text(3419), ui::vbExclamation); break;
    case database::RebuildOutcome::Failure::Copy:
        // The error number is padded to six digits: 3022 is shown as 003022.
        ui::MsgBox(Text(2517) + QStringLiteral("\r\r") + Text(2536) +
                       QStringLiteral("%1").arg(outcome.errorNumber, 6, 10, QLatin1Char('0')) + QLatin1Char('\r') +
                       outcome.description,
                   ui::vbCritical);
        break;
    case database::RebuildOutcome::Failure::Swap: ui::MsgBox(Text(2517), ui::vbCritical); break;
    }
}

// "ID_KillCalcul" and "ID_KillText": the article's workbook or document removed once confirmed.
void ListArtMatrix::KillArticleAttachment(bool document)
{
    if (SharedModeEdit == EditMode && !CheckFullRights(false))
        return GiveFocusToSSSheet();
    // The question comes before anything is changed; any answer but Yes only gives the focus back.
    if (ui::MsgBox(Text(document ? 2129 : 5915), ui::vbYesNo | ui::vbQuestion, Text(2132)) != ui::vbYes)
        return GiveFocusToSSSheet();
    if (document)
        CloseArticleDocument();
    if (!PositionRecordset())
        return;
    dao::Recordset records = list_.recordset();
    dao::Error error(0, QString());
    if (dao::ErrorNumberOf(
            [&] {
                records.Edit();
                records.Fields(document ? QStringLiteral("DataTextString") : QStringLiteral("SpreadSheet"))
                    .setValue(QString(""));
                records.Update();
            },
            &error) != 0) {
        dao::ErrorNumberOf([&] { records.CancelUpdate(); });
        ui::MsgBox(Text(document ? 2522 : 7231) + QStringLiteral("\r\r") + error.Description(), ui::vbCritical,
                   Text(document ? 2506 : 7232));
    }
    // Run after a failure too, so the marks and tools show what the record really holds.
    Timer3_Timer();
    GiveFocusToSSSheet();
}

} // namespace articles
