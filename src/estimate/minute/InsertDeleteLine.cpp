/*
 * Builds a small fixed-size dialog with a two-digit field and two buttons, and hands the typed
 * number on through the shared InsertDeleteLineCount rather than through a member. Both buttons
 * lead to Button_Click, which writes the count before it closes the dialog, so the count is
 * already set when the dialog's result arrives.
 */
#include "estimate/minute/InsertDeleteLine.h"

#include "estimate/minute/Globals.h"
#include "platform/ui/Twips.h"
#include "startup/Globals.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace minute {

namespace {

constexpr int InsertDeleteWidth = 2310; // twips
constexpr int InsertDeleteHeight = 1005;

} // namespace

InsertDeleteLine::InsertDeleteLine(const QString& caption, QWidget* parent) : QDialog(parent)
{
    using startup::Text;
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::TwipsToPixelsX(InsertDeleteWidth), ui::TwipsToPixelsY(InsertDeleteHeight));
    const int w = width();
    const int rowHeight = height() / 3;
    Label1 = new QLabel(Text(5014), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 0, w, rowHeight);
    TextBox = new QLineEdit(this);
    // The mask admits at most two digits and lets them be missing, so the count stays within 0 to
    // 99.
    TextBox->setInputMask(QStringLiteral("00"));
    TextBox->setText(QStringLiteral("1"));
    TextBox->setGeometry(w / 3, rowHeight, w / 3, rowHeight - 4);
    // The preset 1 is selected, so the first digit typed replaces it.
    TextBox->setSelection(0, 1);
    Button[0] = new QPushButton(Text(460), this);
    Button[1] = new QPushButton(Text(143), this);
    Button[0]->setDefault(true);
    for (int i = 0; i < 2; ++i) {
        Button[std::size_t(i)]->setGeometry(4 + i * w / 2, 2 * rowHeight, w / 2 - 8, rowHeight - 4);
        connect(Button[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Button_Click(i); });
    }
    setFocusProxy(TextBox);
}

void InsertDeleteLine::Button_Click(int index)
{
    const QString typed = TextBox->text().trimmed();
    // An emptied field confirmed with OK counts as 0, the same as cancel.
    G().InsertDeleteLineCount = index == 0 && !typed.isEmpty() ? typed.toInt() : 0;
    if (index == 0)
        accept();
    else
        reject();
}

} // namespace minute
