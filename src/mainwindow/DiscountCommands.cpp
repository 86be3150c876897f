/*
 * Opens the two discount dialogs, both of which depend on the file remises.rem in directory 9. One
 * command just warns when the file is missing; the other offers to create it and stops if the user
 * declines or the creation fails. Both reach the estimate through its DiscountContextWindow part.
 */
#include "mainwindow/DiscountCommands.h"

#include "database/DirectoryFiles.h"
#include "database/DiscountDatabase.h"
#include "discounts/DiscountContext.h"
#include "discounts/manager/RemisesManager.h"
#include "mainwindow/DispatchContext.h"
#include "mainwindow/MDITR.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"

#include <QFile>
#include <QFileInfo>

namespace mainwindow {

namespace {

constexpr int NoDiscountBaseText = 7291;

QString DiscountBasePath()
{
    return database::DirectoryPath(9) + QStringLiteral("remises.rem");
}

bool DiscountBaseExists()
{
    return QFileInfo::exists(DiscountBasePath());
}

// False when the base is missing and the user did not have it created.
bool OfferDiscountBase()
{
    if (DiscountBaseExists())
        return true;
    using startup::Text;
    if (ui::MsgBox(Text(NoDiscountBaseText) + QStringLiteral("\r\n\r\n") + Text(7292), ui::vbYesNo | ui::vbQuestion,
                   Text(7293)) != ui::vbYes)
        return false;
    try {
        database::CreateDiscountDatabase(DiscountBasePath());
    } catch (const std::exception&) {
        ui::MsgBox(Text(7360) + QStringLiteral(" remises.rem"), ui::vbCritical);
        // A creation that throws may leave a partial file, which DiscountBaseExists would take for
        // a base next time, so it is removed.
        QFile::remove(DiscountBasePath());
        return false;
    }
    return true;
}

} // namespace

void DiscountContextCommand(const Command& c)
{
    auto* window = c.find<discounts::DiscountContextWindow>();
    if (!window)
        return;
    if (!DiscountBaseExists()) {
        ui::MsgBox(startup::Text(NoDiscountBaseText), ui::vbExclamation);
        return;
    }
    window->ContextDiscount();
}

void DiscountManagerCommand(const Command& c)
{
    if (!OfferDiscountBase())
        return;
    // Views T and H skip the manager but still get the context check below. With no window the
    // view matches no letter, so the manager opens.
    if (!c.in("TH")) {
        // In view M the pending minute transaction is committed before the modal manager runs.
        if (c.in("M"))
            c.closeUndoPoint();
        discounts::RemisesManager manager(&c.frame);
        database::RunModal(manager);
    }
    if (auto* window = c.find<discounts::DiscountContextWindow>())
        window->GetDiscountContext(true);
}

} // namespace mainwindow
