// The question asked when the client typed under a known number differs from the stored one.
#pragma once

#include <QString>

class QWidget;

namespace management {

// Shows the dialog modally; "USEDATABASE" keeps the stored client, "UPDATEDATABASE"
// writes the typed one, an empty text cancels. The answer is also left in DialogReply.
QString AskExistingCustomer(QWidget* parent);

} // namespace management
