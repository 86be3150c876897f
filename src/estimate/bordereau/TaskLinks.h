// Links between tasks: linked tasks share the minute of their group's first
// task (the master); the others keep one blank line. The group's number is in
// WPRBordValue01 and column AU of the task sheet, the master's key in
// WPRBordText01, "LINKED" in WPRBordText02.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

class PricingWindow;

// The text of WPRBordText02 on every linked task.
inline const QString LinkedMark = QStringLiteral("LINKED");

// The task-sheet row of the task of the cursor for the link commands: in the task
// sheet the active row (a leaf with a key); in the bordereau the first keyed row at
// or above the active one whose task is a leaf. 0 when there is none.
int LinkTaskOfCursor(PricingWindow& w);

// The minute of `key` reduced to its header and one blank line (a member's minute).
void EmptyLinkedMinute(const dao::Database& db, const QString& key);
// The task under the task records joins group `link` whose minute `masterKey` holds.
void WriteLinkFields(dao::Recordset& r, double link, const QString& masterKey);
// Task-sheet row `row` written again from its task record.
void RewriteTaskRow(PricingWindow& w, int row);

// Starts linking on the task of the cursor: the following clicks on the estimate
// sheet link tasks with it (LinkClickedRow). Refused with links off (text 8032)
// and for a task priced by its total (text 7153).
void LinkThisTask(startup::EstimateWindowBase& window);

// A click on row `clickedRow` of the estimate sheet while linking: links the task
// there with the source's group; linking ends when the click is refused.
void LinkClickedRow(startup::EstimateWindowBase& window, int clickedRow);

// Unlinks the task of the cursor; a group left with one task is dissolved.
void RemoveLink(startup::EstimateWindowBase& window);

// Unlinks every task after confirmation; on request each member first receives a
// copy of its master's minute.
void RemoveAllLinks(startup::EstimateWindowBase& window);

} // namespace bordereau
