/*
 * Shows the text search dialog and turns its check boxes to and from one options number. The
 * constructor fills the controls from the last search, and after OK the caller reads TextToFind
 * and Options from the dialog, which must still exist then.
 */
#include "estimate/minute/FindTextInMinute.h"

#include "estimate/minute/MinuteSearch.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace minute {

namespace {

constexpr std::array<int, 6> FindFieldCaptions{4441, 6605, 5720, 2768, 2950, 1456};
constexpr std::array<int, 3> FindOptionCaptions{5855, 4825, 1915};
constexpr int FindFirstKeyword = 8350;
constexpr int FindKeywordCount = 9;

} // namespace

FindTextInMinute::FindTextInMinute(const QString& textToFind, int options, QWidget* parent) : QDialog(parent)
{
    using startup::Text;
    setWindowTitle(Text(5683));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(Text(6299), this);
    Combo1 = new QComboBox(this);
    Combo1->setEditable(true);
    for (int k = 0; k < FindKeywordCount; ++k)
        Combo1->addItem(Text(FindFirstKeyword + k));
    // Set after the keywords are added, because adding the first item to an empty combo box
    // selects it and would replace the text.
    Combo1->setEditText(textToFind);
    Combo1->lineEdit()->selectAll();
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Combo1, 1, 0, 1, 2);
    Label2[0] = new QLabel(Text(5675), this);
    grid->addWidget(Label2[0], 2, 0);
    for (std::size_t i = 0; i < SSCheck1.size(); ++i) {
        SSCheck1[i] = new QCheckBox(Text(FindFieldCaptions[i]), this);
        // Box i stands for bit i: options 36 (4 + 32) checks boxes 2 and 5.
        SSCheck1[i]->setChecked(options & (1 << i));
        grid->addWidget(SSCheck1[i], 3 + int(i), 0);
    }
    for (std::size_t i = 0; i < SSCheck2.size(); ++i) {
        SSCheck2[i] = new QCheckBox(Text(FindOptionCaptions[i]), this);
        // The option bits follow the six field bits, so a seventh field would collide with
        // FindMatchCase.
        SSCheck2[i]->setChecked(options & (FindMatchCase << i));
        grid->addWidget(SSCheck2[i], 3 + int(i), 1);
    }
    Label2[1] = new QLabel(Text(5451), this);
    Label2[1]->setWordWrap(true);
    // Spans rows 6 to 8, beside the last three field boxes and below the options.
    grid->addWidget(Label2[1], 6, 1, 3, 1);
    Command1[0] = new QPushButton(Text(380), this);
    Command1[1] = new QPushButton(Text(143), this);
    Command1[0]->setDefault(true);
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(Command1[std::size_t(i)], 9, i);
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    // Needs the complete layout, so it comes after the last widget is added.
    setFixedSize(sizeHint());
    Combo1->setFocus();
}

QString FindTextInMinute::TextToFind() const
{
    return Combo1->currentText();
}

// Reverses the constructor's bit mapping, so the result can be passed to a new dialog.
int FindTextInMinute::Options() const
{
    int options = 0;
    for (std::size_t i = 0; i < SSCheck1.size(); ++i)
        options |= SSCheck1[i]->isChecked() ? 1 << i : 0;
    for (std::size_t i = 0; i < SSCheck2.size(); ++i)
        options |= SSCheck2[i]->isChecked() ? FindMatchCase << i : 0;
    return options;
}

void FindTextInMinute::Command1_Click(int index)
{
    // The reply is set before the dialog closes, so it is ready when the caller resumes.
    startup::G().DialogReply = index == 0 ? QStringLiteral("OK") : QString();
    if (index == 0)
        accept();
    else
        reject();
}

} // namespace minute
