// What keeps a minute line from being changed: a task another sharing user
// owns, a task whose prices are linked to another task's.
#include "estimatewindow/MinuteViewPart.h"

#include "estimate/minute/MinuteSheetState.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"

namespace estimatewindow {

using startup::Text;
using namespace detail;

// Answers whether a minute line must stay as it is because of its task's record in the WordProc
// table. The owner check compares the record's owner with the current sharing user and tells the
// user when they differ. The link check silently asks MasterTaskOf for the key of the task that
// the prices are linked to, where an empty key means no link.
bool MinuteViewPart::TaskOfAnotherSharingUser(const QString& key)
{
    const QString sharing = session_.Window->TheGlobalSharingUSER.trimmed();
    if (sharing.isEmpty())
        return false;
    QString owner;
    Quietly([&] {
        dao::Recordset r = session_.WPRObject.OpenRecordset(
            QStringLiteral("SELECT TheTaskOwner FROM WordProc WHERE WPRIndex = ?"), {key}, dao::dbOpenSnapshot);
        // The owner is the text before the first "[\" mark, so "ANNA[\2" gives "ANNA"; without the
        // mark the whole text counts.
        if (!r.EOF_())
            owner = r(0).Value().toString().section(QStringLiteral("[\\"), 0, 0).trimmed();
    });
    // A task without an owner is free to change, and "anna" matches "ANNA".
    if (owner.isEmpty() || owner.compare(sharing, Qt::CaseInsensitive) == 0)
        return false;
    ui::MsgBox(Text(8337) + QStringLiteral("\r\n\r\n") + Text(8338), ui::vbInformation, Text(8339));
    return true;
}

bool MinuteViewPart::TaskLinkedToAnother(const QString& key)
{
    return !MasterTaskOf(key).isEmpty();
}

QString MinuteViewPart::MasterTaskOf(const QString& key)
{
    QString found;
    Quietly([&] {
        dao::Recordset r = session_.WPRObject.OpenRecordset(
            QStringLiteral("SELECT WPRBordText02, WPRBordText01 FROM WordProc WHERE WPRIndex = ?"), {key},
            dao::dbOpenSnapshot);
        if (r.EOF_())
            return;
        const QString master = r(1).Value().toString();
        // A link counts only with the LINKED mark, a full-length key and a master other than the
        // task itself, so a task never comes back as its own master.
        if (r(0).Value().toString() == QLatin1String("LINKED") && master.size() == minute::TaskKeyLength &&
            master != key)
            found = master;
    });
    return found;
}

} // namespace estimatewindow
