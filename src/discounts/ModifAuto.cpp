/*
 * Builds a small dialog from values the caller must have put in the startup globals beforehand, as
 * they are read once, in the constructor.
 */
#include "discounts/ModifAuto.h"

#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace discounts {

using startup::Text;

namespace {

constexpr int AutoModificationsCaption = 4737;
constexpr int ExtractionCaption = 2979;
constexpr int WholeScopeRequest = 5980;
constexpr int CloseCaption = 244;

} // namespace

Globals& G()
{
    // Created on the first call and shared by all later ones.
    static Globals globals;
    return globals;
}

ModifAuto::ModifAuto(QWidget* parent) : QDialog(parent)
{
    // The qualifier matters: a plain G() here would give this namespace's own globals.
    const startup::Globals& g = startup::G();
    setWindowTitle(Text(g.DialogValue9 == -1 ? ExtractionCaption : AutoModificationsCaption));
    // An empty DialogParam3 means the whole scope, so the target text and key stay empty even if
    // DialogParam4 and DialogParam5 hold values.
    const bool scoped = !g.DialogParam3.isEmpty();
    RequestText = new QLabel(scoped ? g.DialogParam3 : Text(WholeScopeRequest), this);
    TargetText = new QLabel(scoped ? g.DialogParam5 : QString(), this);
    TargetTaskKey = scoped ? g.DialogParam4 : QString();
    CloseButton = new QPushButton(Text(CloseCaption), this);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RequestText);
    layout->addWidget(TargetText);
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
}

} // namespace discounts
