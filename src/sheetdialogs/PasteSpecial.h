// The paste-special dialog: what a paste brings in. On the way in DialogParam1
// "LOCKENVIRON" leaves only formulas and values, DialogParam2 "ALLOW" offers the
// system clipboard; on OK DialogParam1 holds the answer, cancelled it is empty.
#pragma once

#include "platform/sheet/Sheet.h"

#include <QDialog>

#include <array>
#include <optional>

class QPushButton;
class QRadioButton;

namespace sheetcommands {

// The answers in DialogParam1, in the order of the options.
inline constexpr std::array<const char*, 5> PasteAnswers{"PasteAll", "PasteFormat", "PasteFormulas", "PasteValues",
                                                         "PasteFromGeneralClip"};

class PasteSpecial : public QDialog {
public:
    explicit PasteSpecial(QWidget* parent = nullptr);

    std::array<QRadioButton*, 5> Option1{};
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    void Command1_Click();
    void Command2_Click();

private:
    void Form_Load();
};

// Shows the dialog modally over `parent` (`allowGeneralClip` offers the system clipboard,
// answered as a paste of everything); what the paste brings in, nothing when cancelled.
std::optional<sheet::PasteKind> AskPasteKind(QWidget* parent, bool allowGeneralClip);

} // namespace sheetcommands
