/*
 * Collects a border style for the outline and four sides, plus one colour, and returns them as a
 * BorderSpec. Unlike a dialog that edits an existing format, it starts with no knowledge of the
 * current borders, so the sides open as unchanged. The constructor and spec() are tied together by
 * the position of each side in Combo.
 */
#include "sheetdialogs/CellBorder.h"

#include "platform/sheet/CellFormat.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kBorderTitleText = 1285;
constexpr std::array<int, 5> kBorderSideTexts{9710, 9711, 9712, 9713, 9714};
constexpr int kBorderColorText = 9719;
// Comes first in kBorderStyles because a combo selects its first item once filled: a side the user
// never touches therefore yields -1 from spec().
constexpr int kBorderUnchanged = -1;
// Unchanged, none, thin, medium.
constexpr std::array<std::pair<int, int>, 4> kBorderStyles{{{kBorderUnchanged, 9715},
                                                            {int(sheet::LineStyle::None), 9716},
                                                            {int(sheet::LineStyle::Thin), 9717},
                                                            {int(sheet::LineStyle::Medium), 9718}}};

} // namespace

CellBorder::CellBorder(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(kBorderTitleText));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // kBorderSideTexts is read with the same index as Combo, so the two arrays must keep the same
    // length and order.
    for (size_t side = 0; side < Combo.size(); ++side) {
        Combo[side] = new QComboBox(this);
        for (const auto& [style, text] : kBorderStyles)
            Combo[side]->addItem(Text(text), style);
        fields->addRow(Text(kBorderSideTexts[side]), Combo[side]);
    }
    Combo6 = new QComboBox(this);
    FillColorChoices(*Combo6, sheet::AutoColor);
    fields->addRow(Text(kBorderColorText), Combo6);
    layout->addLayout(fields);
    AddDialogButtons(*this, *layout, Command1, Command2);
}

sheet::BorderSpec CellBorder::spec() const
{
    sheet::BorderSpec spec;
    // These indexes must follow the order of the labels in kBorderSideTexts; moving a label alone
    // would send a choice to the wrong side.
    spec.outline = Combo[0]->currentData().toInt();
    spec.left = Combo[1]->currentData().toInt();
    spec.right = Combo[2]->currentData().toInt();
    spec.top = Combo[3]->currentData().toInt();
    spec.bottom = Combo[4]->currentData().toInt();
    spec.color = ChosenColor(*Combo6);
    return spec;
}

} // namespace sheetcommands
