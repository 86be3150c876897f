/*
 * Shows the current row's quantity in a small label laid over the sheet. Each call looks the label
 * up by object name or creates it, then sets its text and visibility afresh.
 */
#include "articles/QuantityPanel.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Twips.h"

#include <QLabel>

namespace articles {

namespace {

const QString PanelName = QStringLiteral("SSPanel1");

// The sheet owns the panel as its child, so no pointer is kept here and each sheet has its own.
QLabel* PanelOf(sheet::SheetView& sheet)
{
    if (auto* panel = sheet.findChild<QLabel*>(PanelName, Qt::FindDirectChildrenOnly))
        return panel;
    auto* panel = new QLabel(&sheet);
    panel->setObjectName(PanelName);
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("QLabel { background: black; color: white; }"));
    // Adding the viewport's offset keeps the panel below whatever the sheet places above its
    // cells.
    panel->setGeometry(ui::TwipsToPixelsX(20), ui::TwipsToPixelsY(20) + sheet.viewport()->y(), ui::TwipsToPixelsX(500),
                       ui::TwipsToPixelsY(205));
    panel->hide();
    return panel;
}

} // namespace

void ShowArticleQuantityPanel(sheet::SheetView& sheet, bool reducedMode)
{
    QLabel* panel = PanelOf(sheet);
    const QString quantity = reducedMode ? sheet.sheet().text(sheet.Row(), 1).trimmed() : QString();
    panel->setText(quantity);
    panel->setVisible(!quantity.isEmpty());
    if (!quantity.isEmpty())
        panel->raise();
}

} // namespace articles
