/*
 * Lets a command go on when the stored password is blank or the typed text, trimmed and
 * upper-cased, matches it; blank input refuses silently, a mismatch with a message.
 */
#include "startup/ApplicationPassword.h"

#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/PasswordHash.h"

namespace startup {

bool ApplicationPasswordGiven()
{
    const QString password = G().ApplicationPassword;
    if (password.trimmed().isEmpty())
        return true;
    const QString typed = ui::InputBox(Text(737) + QLatin1Char(' '), Text(862));
    if (typed.trimmed().isEmpty())
        return false;
    if (!PasswordMatches(typed.trimmed().toUpper(), password)) {
        ui::MsgBox(Text(4820), ui::vbCritical, Text(4820));
        return false;
    }
    return true;
}

} // namespace startup
