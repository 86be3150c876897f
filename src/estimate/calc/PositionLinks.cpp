/*
 * Walks the linked tasks in screen order and remembers, per link number, the first source key met;
 * later tasks of the same number that differ from it are rewritten.
 */
#include "estimate/calc/PositionLinks.h"

#include "platform/ui/Ui.h"

#include <QHash>
#include <QString>

namespace calc {

namespace {

constexpr int kHighestLinkNumber = 9999;
constexpr int kTaskKeyLength = 16;

void ShowLinkError()
{
    ui::MsgBox(QStringLiteral("Error with links!"), ui::vbCritical);
}

} // namespace

void RepairPositionLinks(const dao::Database& estimate)
{
    dao::Recordset tasks = estimate.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    tasks.setIndex(QStringLiteral("ScreenIndex"));
    // These fields follow the recordset's current record, so they are fetched once and read anew
    // after each MoveNext.
    dao::Field mark = tasks(u"WPRBordText02");
    dao::Field source = tasks(u"WPRBordText01");
    dao::Field number = tasks(u"WPRBordValue01");
    QHash<int, QString> sources; // link number -> the source key first seen
    for (; !tasks.EOF_(); tasks.MoveNext()) {
        if (mark.Value().toString() != QLatin1String("LINKED") || source.Value().isNull() || number.Value().isNull())
            continue;
        const double link = number.Value().toDouble();
        if (link < 0 || link > kHighestLinkNumber) {
            ShowLinkError();
            continue;
        }
        const QString key = source.Value().toString();
        // A key of the wrong length is reported but still takes part in the comparison below.
        if (key.size() != kTaskKeyLength)
            ShowLinkError();
        // Keys are compared trimmed, so a difference in padding alone causes no write. The
        // fraction of a link number is dropped: 12.7 joins group 12.
        const auto known = sources.constFind(int(link));
        if (known == sources.cend()) {
            sources.insert(int(link), key.trimmed());
        } else if (*known != key.trimmed()) {
            tasks.Edit();
            source.setValue(*known);
            tasks.Update();
        }
    }
}

} // namespace calc
