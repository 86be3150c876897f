/*
 * Passes the Help menu's commands on to the main window or to the web page calls; only the program
 * update has conditions of its own.
 */
#include "mainwindow/HelpCommands.h"

#include "mainwindow/DispatchContext.h"
#include "mainwindow/MDITR.h"
#include "mainwindow/URLCalls.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/UserSettingsFolder.h"
#include "startup/ViewState.h"

namespace mainwindow {

using startup::Text;

void AboutCommand(const Command& c)
{
    c.frame.ShowAboutBox();
}

void ForumCommand(const Command&)
{
    OpenDocument(ReadMakerAddresses().Forum);
}

void TenderServiceCommand(const Command&)
{
    OpenDocument(ReadMakerAddresses().TenderService);
}

void EnterpriseHelpCommand(const Command&)
{
    OpenEnterpriseHelp();
}

void PrintableDocumentationCommand(const Command&)
{
    OpenOnlineDocumentation();
}

void WhatsNewPagesCommand(const Command&)
{
    ShowWhatsNewPage();
}

void ProgramUpdateCommand(const Command& c)
{
    // CallTheUpdateWebPage ends the process without closing estimates, so none may be open.
    if (startup::AnyEstimateOpen()) {
        ui::MsgBox(Text(2802), ui::vbInformation, Text(3906));
        return;
    }
    // The version must be shown first, as the call below opens the page and ends the process.
    ui::MsgBox(Text(3966) + startup::Space + startup::InstalledVersionText() + startup::ParagraphGap + Text(3919),
               ui::vbInformation, Text(5092));
    c.frame.CallTheUpdateWebPage();
}

} // namespace mainwindow
