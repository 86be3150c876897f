/*
 * Shows how a group run advances, on one panel laid over the group window. BeginInsertion or
 * BeginCheck picks the face through checking_, and the progress calls (SubGroup, Row, Found,
 * Problem, Step) then fill the labels for an insertion but return at once during a check, which
 * reports through ShowCheckedGroup instead. Bring places and raises the panel, and Paint handles
 * pending events so that it redraws while the caller is still working. A Stop click just sets a
 * flag that the run has to poll with StopRequested. End hides the panel and leaves the check's
 * face.
 */
#include "groups/GroupRunPanel.h"

#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/GroupRows.h"
#include "transfer/TransferFile.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace groups {

using startup::Text;

namespace {

constexpr int SoughtText = 2032;
constexpr int FoundText = 5817;
constexpr int EveryGroupTitle = 977;
constexpr int OneGroupTitle = 979;
constexpr int GroupText = 4443;
constexpr int ReferenceText = 5722;
constexpr int StopText = 151;
constexpr int StoppingText = 148;
constexpr int LookingUpText = 6658;
constexpr int ArticleFoundText = 5107;
// Shown as a plain number after a slash, not looked up with Text like its neighbours.
constexpr int WorkRowLimitText = 5000;
constexpr int RowReachedCaption = 6156;
constexpr int StatusCaption = 1047;
// Least width of the check's panel, so that short names do not shrink it.
constexpr int CheckPanelWidth = 360;
constexpr int FolderText = 9129;
// Captions of the sought and found values.
constexpr std::array<int, 7> SoughtCaptions{1230, FolderText, 4441, 5720, 2768, 2756, 1454};
// Paired by position with GotData, as SoughtCaptions is with Demande: Found must fill its values
// in this order.
constexpr std::array<int, 9> FoundCaptions{4441, 5720, 2768, 2756, 1454, 5481, 2950, 4761, 6466};

// Plain text keeps characters such as "<" in an article's data from being read as markup.
QLabel* ValueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(200);
    return label;
}

// The shared N makes the compiler refuse a caption list and a label array of different lengths.
// The labels belong to the box, and `values` just points at them.
template <std::size_t N>
QGroupBox* ValuesBox(int title, const std::array<int, N>& captions, std::array<QLabel*, N>& values, QWidget* parent)
{
    auto* box = new QGroupBox(Text(title), parent);
    auto* form = new QFormLayout(box);
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = ValueLabel(box);
        form->addRow(Text(captions[i]), values[i]);
    }
    return box;
}

// Pads without cutting: 3 gives "03", 123 stays "123".
QString TwoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

GroupRunPanel::GroupRunPanel(QWidget* window) : QFrame(window), window_(window)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // The panel lies over the window's other widgets, which would show through an unfilled
    // background.
    setAutoFillBackground(true);
    Title = new QLabel(this);
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    Title->setAlignment(Qt::AlignCenter);
    GroupCaption = new QLabel(this);
    GroupCaption->setTextFormat(Qt::PlainText);
    GroupCaption->setAlignment(Qt::AlignCenter);
    Command1 = new QPushButton(Text(StopText), this);
    SSFrame3 = ValuesBox(SoughtText, SoughtCaptions, Demande, this);
    SSFrame4 = ValuesBox(FoundText, FoundCaptions, GotData, this);
    Label28 = new QLabel(Text(RowReachedCaption), this);
    Evolution = new QLabel(this);
    Label29 = new QLabel(Text(StatusCaption), this);
    Status = new QLabel(this);
    Status->setTextFormat(Qt::PlainText);
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(bold);

    auto* frames = new QHBoxLayout;
    frames->addWidget(SSFrame3);
    frames->addWidget(SSFrame4);
    auto* line = new QHBoxLayout;
    line->addWidget(Label28);
    line->addWidget(Evolution);
    line->addStretch();
    line->addWidget(Label29);
    line->addWidget(Status);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Title);
    layout->addWidget(GroupCaption);
    layout->addLayout(frames);
    layout->addLayout(line);
    // The stretch of 1 gives the spare height to the step's text, which keeps it in the middle
    // when the panel fills the window.
    layout->addWidget(Label1, 1);
    layout->addWidget(Command1, 0, Qt::AlignCenter);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    hide();
}

// Prepares the labels without showing the panel; clearing checking_ is what lets the progress
// calls through, and the first of them that calls Bring shows it.
void GroupRunPanel::BeginInsertion()
{
    checking_ = false;
    Title->hide();
    GroupCaption->hide();
    Command1->hide();
    for (QLabel* label : Demande)
        label->clear();
    for (QLabel* label : GotData)
        label->clear();
    Evolution->clear();
    Status->clear();
    ShowFrames(true);
}

void GroupRunPanel::BeginCheck(bool everyGroup)
{
    checking_ = true;
    stopRequested_ = false;
    ShowFrames(false);
    // ShowFrames(false) has just made Label1 visible, so it is hidden after that call and not
    // before.
    Label1->hide();
    Title->setText(Text(everyGroup ? EveryGroupTitle : OneGroupTitle));
    Title->show();
    GroupCaption->clear();
    GroupCaption->show();
    Command1->setText(Text(StopText));
    // A Stop click in an earlier check left the button disabled with the stopping text; both are
    // put back here.
    Command1->setEnabled(true);
    Command1->setVisible(everyGroup);
    Bring();
}

void GroupRunPanel::ShowCheckedGroup(const QString& name, const QString& reference)
{
    GroupCaption->setText(Text(GroupText) + QLatin1Char(' ') + name + QStringLiteral("\n") + Text(ReferenceText) +
                          QLatin1Char(' ') + reference);
    // Bring again, because a longer name changes the size hint and the panel has to be centred
    // anew.
    Bring();
}

void GroupRunPanel::End()
{
    hide();
    checking_ = false;
}

// Nothing is interrupted here: the run goes on until it next reads StopRequested. Disabling the
// button shows that the click was taken.
void GroupRunPanel::Command1_Click()
{
    Command1->setEnabled(false);
    Command1->setText(Text(StoppingText));
    stopRequested_ = true;
}

// While the check's panel shows, the expansion's news are not shown.
void GroupRunPanel::SubGroup(const transfer::GroupRow& row, int workRow)
{
    if (checking_)
        return;
    // A Step may have left its text alone on the panel; this brings the frames back.
    ShowFrames(true);
    Demande[0]->setText(row.file.trimmed());
    // The folder appears as its number here, whereas Row shows the directory's text.
    Demande[1]->setText(QString::number(row.directory));
    Demande[2]->setText(row.description.trimmed());
    Demande[3]->setText(row.reference.trimmed());
    // Family, supplier and user field are blanked so that those of the last article sought do not
    // stay beside the sub-group.
    for (std::size_t i = 4; i < Demande.size(); ++i)
        Demande[i]->clear();
    Evolution->setText(QString::number(workRow));
    Status->setText(QStringLiteral("/") + QString::number(WorkRowLimitText));
    Bring();
}

void GroupRunPanel::Row(const transfer::GroupRow& row, int done, int count)
{
    if (checking_)
        return;
    ShowFrames(true);
    // A directory outside 1 to 10 falls back to 1, which keeps the index into DatabaseDirectories
    // in range: 0 or 12 both show directory 1.
    const int directory = row.directory >= 1 && row.directory <= 10 ? row.directory : 1;
    Demande[0]->setText(row.file.trimmed());
    Demande[1]->setText(startup::G().DatabaseDirectories[std::size_t(directory)]);
    const QString keys[] = {row.description, row.reference, row.family, row.supplier, row.userField};
    // The five keys go to Demande[2] to Demande[6], after the base and the folder.
    for (std::size_t i = 0; i < std::size(keys); ++i)
        Demande[i + 2]->setText(startup::RemoveCarriageReturns(keys[i]).trimmed());
    // The previous article's values must not stand beside the new request while it is looked up.
    for (QLabel* label : GotData)
        label->clear();
    // `done` counts the rows before this one: 4 of 20 shows "5 / 20".
    Evolution->setText(QString::number(done + 1) + QStringLiteral(" / ") + QString::number(count));
    Status->setStyleSheet(QString());
    Status->setText(Text(LookingUpText));
    Bring();
}

void GroupRunPanel::Found(const transfer::TransferArticle& article)
{
    if (checking_)
        return;
    // Same order as FoundCaptions. Price and time follow the default locale with 2 and 4 decimals,
    // and a blank currency shows as "00".
    const QString values[] = {article.description.trimmed(),
                              article.reference.trimmed(),
                              article.family.trimmed(),
                              article.supplier.trimmed(),
                              article.userField.trimmed(),
                              QLocale().toString(article.unitPrice, 'f', 2),
                              QLocale().toString(article.workTime, 'f', 4),
                              article.currency.trimmed().isEmpty() ? QStringLiteral("00") : article.currency.trimmed(),
                              TwoDigits(article.labourKind)};
    for (std::size_t i = 0; i < GotData.size(); ++i)
        GotData[i]->setText(values[i]);
    Status->setStyleSheet(QString());
    Status->setText(Text(ArticleFoundText));
    // Paint and not Bring: the panel keeps the place and visibility that Row gave it.
    Paint();
}

void GroupRunPanel::Problem(int text)
{
    if (checking_)
        return;
    // The red stays until Row or Found resets the style sheet.
    Status->setStyleSheet(QStringLiteral("color: red"));
    Status->setText(Text(text));
    Paint();
}

void GroupRunPanel::Step(int text)
{
    if (checking_)
        return;
    ShowFrames(false);
    Label1->setText(Text(text));
    Label1->show();
    Bring();
}

// The frames with their status line and Label1 exclude each other, so each call sets both sides.
void GroupRunPanel::ShowFrames(bool frames)
{
    SSFrame3->setVisible(frames);
    SSFrame4->setVisible(frames);
    for (QLabel* label : {Label28, Evolution, Label29, Status})
        label->setVisible(frames);
    Label1->setVisible(!frames);
}

// Over the whole window for the insertion, centred for the check.
void GroupRunPanel::Bring()
{
    if (checking_) {
        // A hint of 300 by 120 becomes 360 by 120; in a window of 1000 by 700 the panel then sits
        // at 320, 290.
        const QSize size = sizeHint().expandedTo(QSize(CheckPanelWidth, 0));
        setGeometry((window_->width() - size.width()) / 2, (window_->height() - size.height()) / 2, size.width(),
                    size.height());
    } else {
        setGeometry(window_->rect());
    }
    show();
    raise();
    Paint();
}

// Events are handled from inside the caller's run. During a check this is how a Stop click reaches
// Command1_Click, but other handlers may run too; during an insertion user input is held back
// until later.
void GroupRunPanel::Paint()
{
    // The panel painted; only the check takes the user's clicks (its Stop button).
    QCoreApplication::processEvents(checking_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

} // namespace groups
