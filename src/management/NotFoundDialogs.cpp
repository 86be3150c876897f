/*
 * Asks the user what to do when a base or a quotation is not found. The global DialogReply carries
 * data both ways: the Ask functions put the base path in it, the dialog shows and empties it, and
 * a button's answer is read back from it after the modal run. In NoEstimate one button leads to a
 * longer exchange that can delete a quotation from the base before answering.
 */
#include "management/NotFoundDialogs.h"

#include "database/DirectoryFiles.h"
#include "management/ManagementBase.h"
#include "management/QuotationsList.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace management {

namespace {

using startup::Text;

// The base path of DialogReply in bold; DialogReply is emptied.
QLabel* TakeBasePathLabel(QWidget* parent)
{
    // The label has to take its text before DialogReply is emptied below. Emptying it makes
    // closing the window without pressing a button read as the empty answer.
    auto* label = new QLabel(startup::G().DialogReply, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setWordWrap(true);
    startup::G().DialogReply.clear();
    return label;
}

QPushButton* AnswerButton(QDialog& dialog, int caption, const QString& name)
{
    auto* button = new QPushButton(Text(caption), &dialog);
    button->setObjectName(name);
    return button;
}

// Sets the reply before accept ends the modal run, as the caller reads it right after. Cancel is
// accepted too, so the text and not the dialog's result code tells the answers apart.
void Answer(QDialog& dialog, const char* reply)
{
    startup::G().DialogReply = QLatin1String(reply);
    dialog.accept();
}

// The number and title of the quotation `key`; nothing when it is not in the base.
std::optional<std::pair<QString, QString>> NumberAndTitle(const dao::Database& base, double key)
{
    // The columns are read by position, so r(0) and r(1) depend on the order in the SELECT.
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT [QUO-QuotationNumber], [QUO-Title] FROM Quotation WHERE [QUO-VirtualNumber] = ?"),
        {key}, dao::dbOpenSnapshot);
    if (r.EOF_())
        return std::nullopt;
    return std::pair{r(0).Value().toString(), r(1).Value().toString()};
}

bool HasQuotations(const dao::Database& base)
{
    return !base.OpenRecordset(QStringLiteral("SELECT 1 FROM Quotation LIMIT 1"), {}, dao::dbOpenSnapshot).EOF_();
}

} // namespace

NoBaseFound::NoBaseFound(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NoBaseFound"));
    setWindowTitle(Text(2226));
    Label1 = {new QLabel(Text(3754), this), TakeBasePathLabel(this), new QLabel(Text(4844), this)};
    const int captions[] = {381, 349, 143};
    const char* replies[] = {"LOOKAHEAD", "OPENANYWAY", ""};
    auto* buttons = new QHBoxLayout;
    for (size_t i = 0; i < Command1.size(); ++i) {
        Command1[i] = AnswerButton(*this, captions[i], QStringLiteral("Command1_%1").arg(i));
        buttons->addWidget(Command1[i]);
        // The lambda copies the pointer because the replies array ends with the constructor; the
        // string literals it points to last for the whole program.
        connect(Command1[i], &QPushButton::clicked, this, [this, reply = replies[i]] { Answer(*this, reply); });
    }
    Command1[0]->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : Label1)
        layout->addWidget(label);
    layout->addLayout(buttons);
    database::CenterOnScreen(*this);
}

// The base path is copied in the initializer list, before TakeBasePathLabel empties DialogReply in
// the body; a later message needs it. The base and the number field are held by reference and must
// outlive the dialog.
NoEstimate::NoEstimate(const dao::Database& base, QLineEdit& quotationNumber, const QString& shownTitle,
                       QWidget* parent)
    : QDialog(parent), base_(base), quotationNumber_(quotationNumber), shownTitle_(shownTitle),
      basePath_(startup::G().DialogReply.trimmed())
{
    setObjectName(QStringLiteral("NoEstimate"));
    setWindowTitle(Text(2183));
    Label1 = new QLabel(Text(4084), this);
    Label1->setWordWrap(true);
    Label2 = TakeBasePathLabel(this);
    const int captions[] = {938, 5778, 143, 6145, 5198};
    auto* buttons = new QHBoxLayout;
    // Captions follow the button index, and this list sets the order on screen: cancel keeps index
    // 2 but stands last.
    for (int i : {0, 1, 3, 4, 2}) {
        Command1[i] = AnswerButton(*this, captions[i], QStringLiteral("Command1_%1").arg(i));
        buttons->addWidget(Command1[i]);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command1[0]->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addLayout(buttons);
    database::CenterOnScreen(*this);
}

void NoEstimate::Command1_Click(int index)
{
    switch (index) {
    case 0:
        return Answer(*this, "APPENDQUOTE");
    case 1:
        return ReplaceAnotherQuotation();
    case 3:
        return Answer(*this, "OTHERDATABASE");
    case 4:
        return Answer(*this, "OPENANYWAY");
    default:
        return Answer(*this, "");
    }
}

// Picks a quotation, confirms, asks about its number, deletes it, then answers "APPENDQUOTE" so
// that the estimate is recorded as a new quotation. Each early return skips Answer, so the dialog
// stays open for another choice.
void NoEstimate::ReplaceAnotherQuotation()
{
    startup::G().DialogReply = QStringLiteral("REPLACEQUOTE");
    // Starts false, so a base that cannot be read is treated like one without quotations.
    bool any = false;
    dao::ErrorNumberOf([&] { any = HasQuotations(base_); });
    if (!any) {
        ui::MsgBox(Text(4121) + QLatin1Char(' ') + basePath_ + QLatin1Char(' ') + Text(4917), ui::vbExclamation);
        return;
    }
    QuotationsList picker(base_, this);
    database::RunModal(picker);
    // The picker hands back the chosen key in this global; 0 means that nothing was picked.
    const double key = startup::G().DialogValue3;
    if (key == 0)
        return;
    // Stays empty when the read fails or when the quotation has left the base since it was listed.
    std::optional<std::pair<QString, QString>> picked;
    dao::ErrorNumberOf([&] { picked = NumberAndTitle(base_, key); });
    if (!picked) {
        ui::Beep();
        return;
    }
    const QString number = picked->first.trimmed();
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    if (ui::MsgBox(Text(2646) + QLatin1Char(' ') + number.toUpper() + QStringLiteral(" (") + picked->second.trimmed() +
                       Text(530) + shownTitle_.trimmed() + QStringLiteral(") ?"),
                   ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(5774)) != ui::vbYes)
        return;
    // Asked before the deletion so that Cancel can still stop everything. Yes takes over the old
    // number, while No replaces the quotation but leaves the number field as it is.
    const int takeNumber = ui::MsgBox(Text(6058) + QLatin1Char(' ') + number.toUpper() + QStringLiteral(" ?"),
                                      ui::vbYesNoCancel | ui::vbQuestion, Text(1718));
    if (takeNumber == ui::vbCancel)
        return;
    // The replaced quotation goes with its versions, or not at all.
    const int failure = dao::ErrorNumberOf([&] {
        // If either DELETE throws, the transaction is destroyed without Commit and rolls back. A
        // lock that cannot be had also ends up as a nonzero failure.
        ImmediateTransaction transaction(base_);
        base_.Execute(QStringLiteral("DELETE FROM VersionTable WHERE [VS-VirtualNumber] = ?"), {key});
        base_.Execute(QStringLiteral("DELETE FROM Quotation WHERE [QUO-VirtualNumber] = ?"), {key});
        transaction.Commit();
    });
    if (failure != 0) {
        ui::MsgBox(Text(6711), ui::vbExclamation);
        return;
    }
    // The field changes only after the deletion is committed, so a failure leaves the user's
    // number as typed.
    if (takeNumber == ui::vbYes)
        quotationNumber_.setText(number);
    Answer(*this, "APPENDQUOTE");
}

QString AskNoBaseFound(const QString& basePath, QWidget* parent)
{
    startup::G().DialogReply = basePath;
    NoBaseFound dialog(parent);
    database::RunModal(dialog);
    return startup::G().DialogReply;
}

QString AskNoEstimate(const QString& basePath, const dao::Database& base, QLineEdit& quotationNumber,
                      const QString& shownTitle, QWidget* parent)
{
    // The constructor reads the path from DialogReply, so this must come before the dialog is
    // built.
    startup::G().DialogReply = basePath;
    NoEstimate dialog(base, quotationNumber, shownTitle, parent);
    database::RunModal(dialog);
    return startup::G().DialogReply;
}

} // namespace management
