/*
 * Asks whether an article that already exists is to be overwritten, in a modal dialog whose answer
 * travels as a number in the shared DialogReply. AskOverwriteArticle puts the keys into the
 * globals, the constructor turns them into labels and empties DialogReply, and a button, Escape or
 * the close box fills it again. An empty DialogReply therefore means "not answered yet", which is
 * why the closing handlers write only then.
 */
#include "transfer/OverWriteArticles.h"

#include "database/DirectoryFiles.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "transfer/ShowRecord.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace transfer {

using startup::Text;

namespace {

constexpr qint32 OverwriteWidthTwips = 4455;
constexpr qint32 OverwriteHeightTwips = 3165;

void SetOverwriteReply(OverwriteAnswer answer)
{
    startup::G().DialogReply = QString::number(int(answer));
}

} // namespace

OverWriteArticles::OverWriteArticles(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("OverWriteArticles"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    startup::Globals& g = startup::G();
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(Text(3710), this);
    Label1->setWordWrap(true);
    grid->addWidget(Label1, 0, 0, 1, 2);
    // The estimate's own name of its user-defined column, in full.
    const QString captions[] = {Text(2079) + QLatin1Char(' '), Text(5723) + QLatin1Char(' '),
                                Text(2769) + QLatin1Char(' '), Text(2757) + QLatin1Char(' '),
                                EstimateUserColumnName() + QStringLiteral(" : ")};
    // DialogReply still carries the first key here; it changes its role to the answer only at the
    // end of the constructor.
    const QString values[] = {g.DialogReply, g.DialogParam1, g.DialogParam2, g.DialogParam3, g.DialogParam4};
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        Keys[i] = new QLabel(captions[i] + values[i], this);
        // A key containing something like "<b>" is shown as typed instead of being read as rich
        // text.
        Keys[i]->setTextFormat(Qt::PlainText);
        grid->addWidget(Keys[i], int(i) + 1, 0, 1, 2);
    }
    Label7 = new QLabel(Text(6962), this);
    Label7->setWordWrap(true);
    grid->addWidget(Label7, 6, 0, 1, 2);
    const int captionsOfCommands[] = {220, 326, 449, 4919};
    for (std::size_t i = 0; i < Command.size(); ++i) {
        Command[i] = new QPushButton(Text(captionsOfCommands[i]), this);
        Command[i]->setAutoDefault(false);
        grid->addWidget(Command[i], 7 + int(i) / 2, int(i) % 2);
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(int(i)); });
    }
    Command[0]->setDefault(true);
    qint32 width = OverwriteWidthTwips, height = OverwriteHeightTwips;
    startup::TwipsToPixels(width, height);
    setMinimumSize(width, height);
    adjustSize();
    // Fixed only after adjustSize, so wrapped texts get the room they need.
    setFixedSize(size());
    database::CenterOnScreen(*this);
    g.DialogReply.clear();
}

void OverWriteArticles::Command_Click(int index)
{
    SetOverwriteReply(index >= 0 && index <= 2 ? OverwriteAnswer(index) : OverwriteAnswer::SkipAll);
    // "Overwrite all" also ends as Rejected, so callers must go by DialogReply and not by the
    // dialog's result code.
    done(index == 0 ? Accepted : Rejected);
}

void OverWriteArticles::closeEvent(QCloseEvent* event)
{
    // Has to be set before QDialog::closeEvent, which calls reject(): with the reply still empty,
    // reject() would record Skip for this one article instead of SkipAll.
    if (startup::G().DialogReply.isEmpty())
        SetOverwriteReply(OverwriteAnswer::SkipAll);
    QDialog::closeEvent(event);
}

void OverWriteArticles::reject()
{
    // Escape answers as the cancel button does.
    if (startup::G().DialogReply.isEmpty())
        SetOverwriteReply(OverwriteAnswer::Skip);
    QDialog::reject();
}

OverwriteAnswer AskOverwriteArticle(const std::array<QString, 5>& keys, QWidget* over)
{
    startup::Globals& g = startup::G();
    g.DialogReply = keys[0];
    g.DialogParam1 = keys[1];
    g.DialogParam2 = keys[2];
    g.DialogParam3 = keys[3];
    g.DialogParam4 = keys[4];
    OverWriteArticles dialog(over);
    if (over) {
        const QRect area = over->frameGeometry();
        dialog.move(startup::GetCenteredLeft(area.left(), area.width(), dialog.width()),
                    startup::GetCenteredTop(area.top(), area.height(), dialog.height()));
    }
    database::RunModal(dialog);
    bool ok = false;
    const int answer = g.DialogReply.toInt(&ok);
    // A reply that is no number or lies outside 0 to 2 counts as SkipAll, so an unclear answer
    // overwrites nothing.
    return ok && answer >= 0 && answer <= 2 ? OverwriteAnswer(answer) : OverwriteAnswer::SkipAll;
}

} // namespace transfer
