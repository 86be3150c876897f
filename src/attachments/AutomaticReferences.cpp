/*
 * Proposes the next free automatic reference by reading the highest one in use and stepping past
 * any already taken. Nothing is written, so the reference stays free only until a record takes it.
 */
#include "attachments/AutomaticReferences.h"

#include "platform/dao/Dao.h"

namespace attachments {

namespace {

const QString AutoRefPrefix = QStringLiteral("AREF");
constexpr int AutoRefDigits = 9;
constexpr int AutoRefNumberLength = 16; // characters read after the prefix

QString AutoRef(qint64 number)
{
    // Zero padding to a fixed width, as in AREF000000042, makes text order follow number order,
    // which the "<=" seek relies on.
    return AutoRefPrefix + QStringLiteral("%1").arg(number, AutoRefDigits, 10, QLatin1Char('0'));
}

// Whether a step ran without a database error.
template <typename Step> bool Quiet(Step&& step)
{
    return dao::ErrorNumberOf(std::forward<Step>(step)) == 0;
}

} // namespace

QString GetAutoRef(dao::Recordset& articles)
{
    qint64 number = 1;
    Quiet([&] {
        articles.setIndex(QStringLiteral("IndexOnReference"));
        articles.Seek("<=", {AutoRef(999999999)});
        if (articles.NoMatch())
            return;
        const QVariant reference = articles(QStringLiteral("Reference")).Value();
        const QString text = reference.toString();
        // The seek can land on an ordinary reference sorted before the prefix; numbering then
        // starts at 1.
        if (reference.isNull() || text.left(AutoRefPrefix.size()).toUpper() != AutoRefPrefix)
            return;
        bool read = false;
        const qint64 found = text.mid(AutoRefPrefix.size(), AutoRefNumberLength).trimmed().toLongLong(&read);
        if (read)
            number = found + 1;
    });
    for (bool taken = true; taken;) {
        // Reset before each try, so a database error in the seek ends the loop with the current
        // number instead of repeating forever.
        taken = false;
        Quiet([&] {
            articles.Seek("=", {AutoRef(number)});
            taken = !articles.NoMatch();
        });
        if (taken)
            ++number;
    }
    return AutoRef(number);
}

} // namespace attachments
