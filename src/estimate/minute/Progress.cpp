/*
 * Asks for a percentage from 0 to 100: none, complete or a typed value. The result leaves through
 * the shared globals, DialogValue2 for the number and DialogReply for the answer, and not through
 * members of the dialog. Keys typed in the box are filtered one by one, and the whole text is
 * checked again on confirmation.
 */
#include "estimate/minute/Progress.h"

#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace minute {

using startup::Text;

namespace {

constexpr int ProgressWidth = 3600; // twips
constexpr int ProgressHeight = 2040;
constexpr int ProgressTextLength = 6;
constexpr int ProgressNoneOption = 0;
constexpr int ProgressCompleteOption = 1;
constexpr int ProgressValueOption = 2;

} // namespace

Progress::Progress(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(7929));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // At 96 dots per inch a pixel is 15 twips, which makes the dialog 240 by 136 pixels and each
    // of its five rows 27 high.
    setFixedSize(ui::TwipsToPixelsX(ProgressWidth), ui::TwipsToPixelsY(ProgressHeight));
    const int w = width();
    const int rowHeight = height() / 5;
    const std::array<int, 3> captions{7927, 7926, 7928};
    // Complete first, then none, then the typed value.
    const std::array<int, 3> rows{1, 0, 2};
    // The same index serves as option number, caption and row position, so the arrays must keep
    // the order of the Progress...Option constants.
    for (int i = 0; i < 3; ++i) {
        QRadioButton* option = Option1[std::size_t(i)] = new QRadioButton(Text(captions[std::size_t(i)]), this);
        // The typed value's option leaves its row to the value box.
        const int optionWidth = i == ProgressValueOption ? w * 2 / 3 - 8 : w - 16;
        option->setGeometry(8, rows[std::size_t(i)] * rowHeight + 4, optionWidth, rowHeight - 4);
        // The index is captured by value because the loop variable is gone when the click arrives.
        connect(option, &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    Text1 = new QLineEdit(QStringLiteral("100"), this);
    Text1->setAlignment(Qt::AlignRight);
    Text1->setMaxLength(ProgressTextLength);
    Text1->setEnabled(false);
    Text1->setGeometry(w * 2 / 3, 2 * rowHeight + 4, w / 4 - 8, rowHeight - 4);
    Text1->installEventFilter(this);
    Label1 = new QLabel(QStringLiteral("%"), this);
    Label1->setGeometry(w * 2 / 3 + w / 4 - 4, 2 * rowHeight + 4, w / 12, rowHeight - 4);
    Command1 = new QPushButton(Text(460), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    Command1->setGeometry(8, 3 * rowHeight + rowHeight / 2, w / 2 - 12, rowHeight);
    Command2->setGeometry(w / 2 + 4, 3 * rowHeight + rowHeight / 2, w / 2 - 12, rowHeight);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // setChecked does not emit clicked, so Option1_Click does not run here. The box was therefore
    // given "100" and disabled by hand above, to match this option.
    Option1[ProgressCompleteOption]->setChecked(true);
}

void Progress::Option1_Click(int index)
{
    // The box is enabled before it gets the focus, as a disabled widget cannot take it. It keeps
    // its text when the typed value is chosen, so the user starts from 100 or 0 after one of the
    // fixed options.
    Text1->setEnabled(index == ProgressValueOption);
    if (index == ProgressValueOption)
        Text1->setFocus();
    else
        Text1->setText(index == ProgressCompleteOption ? QStringLiteral("100") : QStringLiteral("0"));
}

void Progress::Command1_Click()
{
    startup::Globals& g = startup::G();
    double value = Option1[ProgressNoneOption]->isChecked() ? 0 : 100;
    if (Option1[ProgressValueOption]->isChecked()) {
        bool ok = false;
        QString typed = Text1->text().trimmed();
        typed.replace(g.DecimalSeparator, QStringLiteral("."));
        value = typed.toDouble(&ok);
        // The key filter does not see text pasted from the box's menu, hence this check. An empty
        // box fails the conversion, and the negated range test also refuses NaN. On refusal the
        // dialog stays open and the globals are unchanged.
        if (!ok || !(value >= 0 && value <= 100)) {
            ui::MsgBox(Text(7241), ui::vbExclamation);
            ui::Beep();
            Text1->setFocus();
            return;
        }
    }
    g.DialogValue2 = value;
    g.DialogReply = QStringLiteral("OK");
    accept();
}

void Progress::Command2_Click()
{
    // The reply is emptied so that an "OK" left by an earlier dialog is not taken for this one's.
    startup::G().DialogReply.clear();
    reject();
}

// Text1 takes digits, backspace, tab and one decimal separator (typed as a comma or a full stop).
bool Progress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Text1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    // Returning false passes the key on to the box, while returning true swallows it.
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        (typed.size() == 1 && typed.at(0).isDigit()))
        return false;
    const QString separator = startup::G().DecimalSeparator;
    if ((typed == QLatin1String(",") || typed == QLatin1String(".")) && !Text1->text().contains(separator)) {
        // The configured separator is inserted whichever of the two keys was pressed, so a full
        // stop typed where the comma is in use appears as a comma. The key itself is swallowed, or
        // both would be entered.
        Text1->insert(separator);
        return true;
    }
    ui::Beep();
    return true;
}

} // namespace minute
