/*
 * Builds the small pieces that sheet dialogs are put together from and runs the dialogs that ask
 * for a single value. A colour list keeps each sheet colour as the item's data, so filling it and
 * reading the choice back share one encoding. The value dialogs run through `database::RunModal`
 * and read the result afterwards, and an empty optional means cancelled. The column width question
 * converts between stored units and characters around the number dialog.
 */
#include "sheetdialogs/SheetDialogParts.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Sheet.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QApplication>

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kColorAutomaticText = 9723;
constexpr int kDialogOkText = 118;
constexpr int kDialogCancelText = 143;
constexpr int kColorSwatchSize = 14;
constexpr int kNumberFormatText = 2942;
constexpr int kColumnWidthText = 1221; // "Largeur des colonnes"
constexpr double kWidestColumn = 255;  // characters
constexpr int kColumnWidthUnits = 256; // a column's width in 1/256 of a character

QIcon ColorSwatch(sheet::Color color)
{
    QPixmap swatch(kColorSwatchSize, kColorSwatchSize);
    swatch.fill(sheet::ToQColor(color));
    return QIcon(swatch);
}

} // namespace

void FillColorChoices(QComboBox& combo, sheet::Color current)
{
    // Clearing first lets the same combo be filled again without doubling its entries.
    combo.clear();
    combo.addItem(Text(kColorAutomaticText), QVariant::fromValue(sheet::AutoColor));
    for (const PaletteColor& color : PaletteColors)
        combo.addItem(ColorSwatch(color.shown), QString(), QVariant::fromValue(color.returned));
    // The search compares the returned codes, not the shown ones: 0x11FF11 finds the lime entry,
    // while 0x00FF00 finds none and is appended with its own swatch at index 17, after "automatic"
    // and the sixteen palette colours.
    int index = combo.findData(QVariant::fromValue(current));
    if (index < 0) {
        combo.addItem(ColorSwatch(current), QString(), QVariant::fromValue(current));
        index = combo.count() - 1;
    }
    combo.setCurrentIndex(index);
}

sheet::Color ChosenColor(const QComboBox& combo)
{
    // Reads the item's data, since only the "automatic" entry has a text.
    return combo.currentData().value<sheet::Color>();
}

void AddDialogButtons(QDialog& dialog, QVBoxLayout& layout, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(Text(kDialogOkText), &dialog);
    ok->setDefault(true);
    cancel = new QPushButton(Text(kDialogCancelText), &dialog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout.addLayout(buttons);
    // OK closes the dialog at once; a dialog that checks its input first must drop this
    // connection, as `SheetGrid` does.
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

void CenterDialogOnScreen(QDialog& dialog)
{
    // The size has to be settled before the move, because the centring uses the dialog's width and
    // height.
    dialog.adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        dialog.move(startup::GetCenteredLeft(area.left(), area.width(), dialog.width()),
                    startup::GetCenteredTop(area.top(), area.height(), dialog.height()));
    }
}

std::optional<double> AskSheetNumber(QWidget* parent, const QString& label, double value, double maximum)
{
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setLabelText(label);
    // Range and decimals come before the value, since the input dialog fits a value to the limits
    // in force when it is set.
    dialog.setDoubleRange(0, maximum);
    dialog.setDoubleDecimals(2);
    dialog.setDoubleValue(value);
    database::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.doubleValue();
}

std::optional<QString> AskNumberFormat(QWidget* parent, const QString& current)
{
    QInputDialog dialog(parent);
    dialog.setLabelText(Text(kNumberFormatText));
    dialog.setTextValue(current);
    database::RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

bool AskSelectedColumnsWidth(sheet::Sheet& sheet, QWidget* parent)
{
    // The active column alone supplies the starting width: 2158 stored units show as 8.43
    // characters.
    const double characters = double(sheet.colWidthChars256(sheet.activeCell().col)) / kColumnWidthUnits;
    const std::optional<double> width = AskSheetNumber(parent, Text(kColumnWidthText), characters, kWidestColumn);
    if (!width)
        return false;
    // One answer goes to all selected areas, rounded to the nearest unit: 8.43 * 256 = 2158.08 is
    // stored as 2158.
    for (const sheet::Range& area : sheet.selection().areas)
        sheet.setColWidthChars256(area.col1, area.col2, int(std::lround(*width * kColumnWidthUnits)));
    return true;
}

} // namespace sheetcommands
