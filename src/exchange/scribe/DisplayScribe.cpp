/*
 * Runs the modal review in which a scribe file is read into a sheet, its blocks of rows are
 * excluded or taken back, and the result is saved as a workbook beside it. The constructor builds
 * the window and starts a one-shot timer; the reading happens in Timer1_Timer, called from the
 * event loop. From there ReloadReviewedWorkbook reopens work saved earlier, or LoadScribeFile lays
 * the sheet out afresh. The buttons then change the sheet through StructurePass and BlockCommand.
 * The answer in DialogParam6 starts as canceled, and Command5_Click clears it once the save has
 * succeeded.
 */
#include "exchange/scribe/DisplayScribe.h"

#include "exchange/scribe/ScribeReview.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace scribe {

namespace {

using startup::Text;

// The window's least height in twips, and how much wider than its buttons it stays.
constexpr int ReviewMinHeight = 3000;
constexpr int ReviewMinExtraWidth = 300;

QString NumberWithBlank(int number)
{
    return QLatin1Char(' ') + QString::number(number);
}

// Reports a workbook that could not be read, in the user's language (the
// engine's own texts are never shown).
void ReportUnreadableWorkbook(const QString& path, const std::exception& failure)
{
    // The cast gives null for an exception of another type, so 0 stands for "no engine number"
    // there.
    const auto* error = dynamic_cast<const sheet::Error*>(&failure);
    const int number = error ? error->number() : 0;
    const QString head = Text(4121) + startup::Space + path + startup::Space;
    if (number == sheet::ErrFileNotFound || number == sheet::ErrFileUnreadable) {
        ui::MsgBox(head + Text(2608) + QLatin1Char('\n') + Text(1796), ui::vbCritical, Text(2932));
        return;
    }
    QString message = head + Text(4854);
    if (number == sheet::ErrNoConverter)
        message += startup::ParagraphGap + Text(3459);
    ui::MsgBox(message, ui::vbCritical, Text(2452));
}

} // namespace

QString ReviewedWorkbookPath(const QString& scribeFile)
{
    // "plan.TRS" gives "plan.QSB", and a path already ending in ".QSB" gives itself, so saving a
    // reloaded review writes to the same workbook. The minimum keeps the cut within a path shorter
    // than four characters.
    return scribeFile.chopped(std::min<qsizetype>(4, scribeFile.size())) + QStringLiteral(".QSB");
}

DisplayScribe::DisplayScribe(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    F1Book1 = new sheet::SheetView(this);
    QPushButton** buttons[] = {&Command1, &Command2, &Command3, &Command4, &Command5, &Command6};
    auto* panel = new QHBoxLayout;
    panel->addStretch();
    // Each entry is the address of a member, so the loop both creates the button and stores it.
    // Auto-default is switched off because a QDialog would otherwise let Enter press one of the
    // buttons.
    for (QPushButton** button : buttons) {
        *button = new QPushButton(this);
        (*button)->setAutoDefault(false);
        panel->addWidget(*button);
    }
    panel->addStretch();
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(F1Book1, 1);
    layout->addLayout(panel);
    setMinimumHeight(ui::TwipsToPixelsY(ReviewMinHeight));
    setMinimumWidth(panel->sizeHint().width() + ui::TwipsToPixelsX(ReviewMinExtraWidth));
    resize(900, 600);
    connect(Timer1, &QTimer::timeout, this, &DisplayScribe::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &DisplayScribe::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &DisplayScribe::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &DisplayScribe::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &DisplayScribe::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &DisplayScribe::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &DisplayScribe::Command6_Click);
    Form_Load();
}

void DisplayScribe::Form_Load()
{
    setWindowTitle(Text(2859));
    const std::pair<QPushButton*, int> captions[] = {{Command1, 361}, {Command2, 360}, {Command3, 359},
                                                     {Command4, 358}, {Command5, 190}, {Command6, 143}};
    for (const auto& [button, text] : captions)
        button->setText(Text(text));
    // The answer is canceled from the start, so a close by Escape or the close box needs no
    // handling of its own; done() reads this value.
    startup::G().DialogParam6 = ScribeCanceled;
    // The sheet stays disabled until a load has succeeded.
    F1Book1->setEnabled(false);
    Timer1->start();
}

void DisplayScribe::Timer1_Timer()
{
    Timer1->stop();
    const ui::BusyCursor busy;
    const QString path = startup::G().DialogReply;
    if (!path.endsWith(QLatin1String("TRS"), Qt::CaseInsensitive))
        return;
    const QString reviewed = ReviewedWorkbookPath(path);
    // A reviewed workbook left beside the scribe file can be taken up again. Any answer but Yes
    // starts over from the scribe file.
    if (QFileInfo(reviewed).isFile() &&
        ui::MsgBox(Text(6511) + startup::ParagraphGap + Text(2108), ui::vbYesNo | ui::vbQuestion) == ui::vbYes) {
        if (ReloadReviewedWorkbook(reviewed))
            F1Book1->setEnabled(true);
        // A failed reload has already shown its message and closed the window, so the scribe file
        // must not be loaded after it.
        return;
    }
    LoadScribeFile(path);
}

bool DisplayScribe::ReloadReviewedWorkbook(const QString& reviewed)
{
    sheet::Workbook& book = F1Book1->workbook();
    try {
        ReadScribeWorkbook(book, reviewed);
        startup::ApplyProgramSeparators(book);
    } catch (const std::exception& failure) {
        ReportUnreadableWorkbook(reviewed, failure);
        CloseAsCanceled();
        return false;
    }
    ShowCaption(reviewed);
    sheet::Sheet& sheet = book.current();
    // An empty sheet still counts as one row, which keeps the row count and the format range below
    // valid.
    const int last = std::max(sheet.lastRow(), 1);
    sheet.setRowCount(last);
    // Locking takes effect only on a protected sheet, so the two calls belong together.
    sheet.modifyFormat({1, 1, last, ReviewShownCols}, [](sheet::CellFormat& f) { f.locked = true; });
    sheet.setProtected(true);
    // Row 2 is the first row that BlockCommand accepts.
    sheet.setSelection(sheet::Range::cell(2, 1));
    sheet.setColHidden(ReviewLevelCol, ReviewLevelCol, true);
    sheet.setColCount(ReviewShownCols);
    // From here on the reviewed workbook is the current file, and Command5_Click derives its
    // target from this path.
    startup::G().DialogReply = reviewed;
    // Counting the warning as shown keeps WarnOnce silent for a review that is being resumed.
    exclusionWarningShown_ = true;
    return true;
}

void DisplayScribe::LoadScribeFile(const QString& path)
{
    sheet::Workbook& book = F1Book1->workbook();
    try {
        ReadScribeWorkbook(book, path);
        startup::ApplyProgramSeparators(book);
        ShowCaption(path);
        LayOutReviewSheet(book.current());
        ConvertLevelCodes(book.current());
    } catch (const std::exception& failure) {
        ReportUnreadableWorkbook(path, failure);
        CloseAsCanceled();
        return;
    }
    // The first pass includes everything, the same as a click on Command2. It runs outside the try
    // block, after the sheet has been laid out and its level codes converted.
    StructurePass(false);
    F1Book1->setEnabled(true);
}

void DisplayScribe::ShowCaption(const QString& path)
{
    setWindowTitle(startup::ShortenPathForCaption(Text(2858) + startup::Space + path,
                                                  ui::PixelsToTwipsX(width()) / 100));
}

void DisplayScribe::StructurePass(bool exclude)
{
    const ui::BusyCursor busy;
    sheet::Sheet& sheet = F1Book1->sheet();
    // A failure comes back as a value, not an exception. It is reported with its row and counter,
    // and the window stays open.
    if (const std::optional<PassFailure> failure = RunStructurePass(sheet, exclude))
        ui::MsgBox(Text(2529) + startup::Space + NumberWithBlank(failure->row) + startup::Space + Text(5159) +
                       NumberWithBlank(failure->counter),
                   ui::vbCritical);
    F1Book1->setFocus();
}

void DisplayScribe::WarnOnce()
{
    if (exclusionWarningShown_)
        return;
    exclusionWarningShown_ = true;
    ui::MsgBox(Text(1113), ui::vbExclamation);
}

// Excludes or includes the block around the active cell. Excluding asks for an "X" in the block
// column of that row first; including goes straight to MarkBlock. The selection is read at the
// start and put back at the end, so the user stays in the same place.
void DisplayScribe::BlockCommand(bool exclude)
{
    sheet::Sheet& sheet = F1Book1->sheet();
    const sheet::Selection selection = sheet.selection();
    const int row = selection.active.row;
    if (exclude) {
        WarnOnce();
        if (sheet.text(row, ReviewBlockCol) != QLatin1String("X")) {
            ui::MsgBox(Text(3465), ui::vbExclamation);
            return;
        }
    }
    // Row 1 is refused before MarkBlock is called. A row on which MarkBlock finds nothing to mark
    // gets the same message.
    if (row < 2 || !MarkBlock(sheet, row, exclude))
        ui::MsgBox(Text(3465), ui::vbExclamation);
    sheet.setSelection(selection);
    F1Book1->setFocus();
}

void DisplayScribe::Command1_Click()
{
    WarnOnce();
    StructurePass(true);
}

void DisplayScribe::Command2_Click()
{
    StructurePass(false);
}

void DisplayScribe::Command3_Click()
{
    BlockCommand(true);
}

void DisplayScribe::Command4_Click()
{
    BlockCommand(false);
}

// Saves the review and answers with the saved path. If the write fails, neither global changes and
// the window stays open, so the user can try again or cancel.
void DisplayScribe::Command5_Click()
{
    startup::Globals& g = startup::G();
    const QString reviewed = ReviewedWorkbookPath(g.DialogReply);
    try {
        F1Book1->workbook().write(reviewed, sheet::FileFormat::Xlsx);
    } catch (const std::exception&) {
        ui::MsgBox(Text(3488) + startup::Space + reviewed, ui::vbCritical);
        return;
    }
    g.DialogReply = reviewed;
    // This must come before accept(), which ends in done(); there a value still reading canceled
    // would overwrite the path just stored.
    g.DialogParam6.clear();
    accept();
}

void DisplayScribe::Command6_Click()
{
    CloseAsCanceled();
}

void DisplayScribe::CloseAsCanceled()
{
    startup::G().DialogParam6 = ScribeCanceled;
    done(QDialog::Rejected);
}

// accept(), reject() and CloseAsCanceled all end here, which makes it the one place where a
// canceled answer is copied into DialogReply. Stopping the timer keeps a load that is still
// pending from starting in a closed window.
void DisplayScribe::done(int result)
{
    Timer1->stop();
    startup::Globals& g = startup::G();
    if (g.DialogParam6 == ScribeCanceled)
        g.DialogReply = ScribeCanceled;
    QDialog::done(result);
}

} // namespace scribe
