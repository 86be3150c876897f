#include "mainwindow/DiscountCommands.h"

#include "database/DirectoryFiles.h"
#include "estimatewindow/Poste.h"
#include "mainwindow/DispatchContext.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"

#include <QFileInfo>

namespace mainwindow {

namespace {

constexpr int NoDiscountBaseText = 7291;

bool DiscountBaseExists()
{
    return QFileInfo::exists(database::DirectoryPath(9) + QStringLiteral("remises.rem"));
}

} // namespace

void DiscountContextCommand(const Command& c)
{
    auto* window = dynamic_cast<estimatewindow::Poste*>(c.window);
    if (!window)
        return;
    if (!DiscountBaseExists()) {
        ui::MsgBox(startup::Text(NoDiscountBaseText), ui::vbExclamation);
        return;
    }
    window->ContextDiscount();
}

} // namespace mainwindow
