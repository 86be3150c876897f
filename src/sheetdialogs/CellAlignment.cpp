/*
 * Lets the user choose the horizontal and vertical alignment and the wrapping of cells, starting
 * from an existing format. The constructor loads the controls from that format, and apply() later
 * reads them back into whichever format it is handed. Each combo entry carries its alignment code
 * as item data, so entries can be reordered or relabelled without touching apply().
 */
#include "sheetdialogs/CellAlignment.h"

#include "platform/sheet/CellFormat.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kAlignTitleText = 963;
constexpr int kAlignHorizontalText = 9700;
constexpr int kAlignVerticalText = 9701;
constexpr int kAlignWrapText = 9709;

// A combo of alignment choices, each carrying its code; `current` chosen.
void FillAlignChoices(QComboBox& combo, std::initializer_list<std::pair<int, int>> choices, int current)
{
    for (const auto& [code, text] : choices)
        combo.addItem(Text(text), code);
    // findData gives -1 for a code that is not among the choices; max turns this into 0, so the
    // first entry is shown rather than a blank combo. With Top, Center, Bottom, a current Bottom
    // selects index 2.
    combo.setCurrentIndex(std::max(0, combo.findData(current)));
}

} // namespace

CellAlignment::CellAlignment(const sheet::CellFormat& current, QWidget* parent) : QDialog(parent)
{
    using sheet::HAlign;
    using sheet::VAlign;
    setWindowTitle(Text(kAlignTitleText));
    Combo1 = new QComboBox(this);
    FillAlignChoices(*Combo1,
                     {{int(HAlign::General), 9702},
                      {int(HAlign::Left), 9703},
                      {int(HAlign::Center), 9704},
                      {int(HAlign::Right), 9705},
                      {int(HAlign::CenterAcross), 9706}},
                     int(current.alignment.horizontal));
    Combo2 = new QComboBox(this);
    FillAlignChoices(*Combo2, {{int(VAlign::Top), 9707}, {int(VAlign::Center), 9704}, {int(VAlign::Bottom), 9708}},
                     int(current.alignment.vertical));
    Check1 = new QCheckBox(Text(kAlignWrapText), this);
    Check1->setChecked(current.alignment.wrap);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    fields->addRow(Text(kAlignHorizontalText), Combo1);
    fields->addRow(Text(kAlignVerticalText), Combo2);
    layout->addLayout(fields);
    layout->addWidget(Check1);
    AddDialogButtons(*this, *layout, Command1, Command2);
}

void CellAlignment::apply(sheet::CellFormat& format) const
{
    // The item data is the enum's integer value, so this cast reverses the int() used when the
    // choices were filled. Only the three alignment fields are written; the rest of `format` keeps
    // its values.
    format.alignment.horizontal = sheet::HAlign(Combo1->currentData().toInt());
    format.alignment.vertical = sheet::VAlign(Combo2->currentData().toInt());
    format.alignment.wrap = Check1->isChecked();
}

} // namespace sheetcommands
