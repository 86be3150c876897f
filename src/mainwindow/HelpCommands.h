// The Help menu's commands of the dispatcher: the About box, the help and
// documentation pages, the forum, and the program's update from the web.
#pragma once

namespace mainwindow {

struct Command;

void AboutCommand(const Command& c);
void ForumCommand(const Command& c);
void TenderServiceCommand(const Command& c);
void EnterpriseHelpCommand(const Command& c);
void PrintableDocumentationCommand(const Command& c);
void WhatsNewPagesCommand(const Command& c);
// Refused while an estimate is open; else says which version runs, opens the
// maker's update page and ends the program.
void ProgramUpdateCommand(const Command& c);

} // namespace mainwindow
