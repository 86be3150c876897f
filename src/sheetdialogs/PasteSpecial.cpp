/*
 * Asks which part of the copied cells to paste and returns the choice as a paste kind. The dialog
 * and its caller talk through two globals: DialogParam2 can allow the last option, while
 * DialogParam1 carries a lock request in and the answer out. AskPasteKind sets them, runs the
 * dialog, then turns the answer text into a kind and empties both.
 */
#include "sheetdialogs/PasteSpecial.h"

#include "database/DirectoryFiles.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

// Captions, Option1, PasteAnswers and the Kinds table in AskPasteKind share one order, so an
// option has the same index in all of them.
constexpr std::array<int, 5> kPasteOptionCaptions{1627, 4911, 4912, 4913, 1628};
constexpr int kGeneralClipOption = 4;

} // namespace

PasteSpecial::PasteSpecial(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    auto* layout = new QVBoxLayout(this);
    for (QRadioButton*& option : Option1) {
        option = new QRadioButton(this);
        layout->addWidget(option);
    }
    // Stays disabled unless Form_Load finds "ALLOW" in DialogParam2.
    Option1[kGeneralClipOption]->setEnabled(false);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    Command2 = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &PasteSpecial::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &PasteSpecial::Command2_Click);
    Form_Load();
}

void PasteSpecial::Form_Load()
{
    using startup::Text;
    startup::Globals& g = startup::G();
    for (std::size_t i = 0; i < Option1.size(); ++i)
        Option1[i]->setText(Text(kPasteOptionCaptions[i]));
    Command1->setText(Text(178));
    Command2->setText(Text(143));
    Option1[0]->setChecked(true);
    if (g.DialogParam2 == QLatin1String("ALLOW"))
        Option1[kGeneralClipOption]->setEnabled(true);
    // Comes after the "ALLOW" test so that the lock wins over it. Formulas and values remain, with
    // values checked; radio buttons under one parent exclude each other, so this also unchecks
    // option 0.
    if (g.DialogParam1 == QLatin1String("LOCKENVIRON")) {
        for (const int locked : {0, 1, kGeneralClipOption})
            Option1[std::size_t(locked)]->setEnabled(false);
        Option1[3]->setChecked(true);
    }
    CenterDialogOnScreen(*this);
    // From here the parameter holds the answer. Clearing it means that closing the window without
    // either button leaves no lock text behind to be read as one.
    g.DialogParam1.clear();
}

void PasteSpecial::Command1_Click()
{
    // The first option chosen in the order all, formats, formulas, system clipboard; else values.
    QString answer = QString::fromLatin1(PasteAnswers[3]);
    // Index 3 is missing because it is the default set above. A disabled option is passed over
    // even if checked.
    for (const std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(kGeneralClipOption)})
        if (Option1[i]->isChecked() && Option1[i]->isEnabled()) {
            answer = QString::fromLatin1(PasteAnswers[i]);
            break;
        }
    startup::G().DialogParam1 = answer;
    accept();
}

void PasteSpecial::Command2_Click()
{
    startup::G().DialogParam1.clear();
    reject();
}

std::optional<sheet::PasteKind> AskPasteKind(QWidget* parent, bool allowGeneralClip)
{
    startup::Globals& g = startup::G();
    g.DialogParam1.clear();
    g.DialogParam2 = allowGeneralClip ? QStringLiteral("ALLOW") : QString();
    PasteSpecial dialog(parent);
    database::RunModal(dialog);
    // Copied before the globals are emptied, so that the next dialog using them starts without
    // this one's values.
    const QString answer = g.DialogParam1;
    g.DialogParam1.clear();
    g.DialogParam2.clear();
    // With option 2 checked the answer is PasteAnswers[2], which gives Formulas. Indexes 0 and 4
    // both give All, so the result does not tell the caller which of the two was chosen.
    constexpr std::array<sheet::PasteKind, 5> Kinds{sheet::PasteKind::All, sheet::PasteKind::Formats,
                                                    sheet::PasteKind::Formulas, sheet::PasteKind::Values,
                                                    sheet::PasteKind::All};
    for (std::size_t i = 0; i < PasteAnswers.size(); ++i)
        if (answer == QLatin1String(PasteAnswers[i]))
            return Kinds[i];
    // Cancelling leaves an empty answer, and the caller gets no kind.
    return std::nullopt;
}

} // namespace sheetcommands
