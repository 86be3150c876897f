/*
 * Finds the discount rate of an article from its maker code and family in a separate discount
 * base, for supplier bases whose header says they are discount-coded. CheckBase has to accept a
 * base before Lookup is used, since it sets the maker code and opens the tables Lookup seeks in.
 * The discount base then stays open from one supplier base to the next, with the found rates kept
 * by family, until Close drops both.
 */
#include "transfer/UpdateDiscounts.h"

#include "database/ArticleDatabase.h"
#include "discounts/DiscountContext.h"
#include "discounts/DiscountLookup.h"
#include "startup/Globals.h"
#include "transfer/DatedBases.h"

#include <QFileInfo>

namespace transfer {

using startup::Text;

bool SupplierHeader::discountCoded() const
{
    const QString type = databaseType.toUpper();
    // Either wording may stand anywhere in the type, in upper or lower case.
    return type.contains(QLatin1String("CODE REMISE")) || type.contains(QLatin1String("DISCOUNT CODE"));
}

bool SupplierHeader::privateBase() const
{
    const QString upper = title.toUpper();
    // The accented word goes through the same toUpper as the title, so both sides hold the same
    // capital É.
    return upper.contains(QLatin1String("PRIVATE")) || upper.contains(QStringLiteral("privée").toUpper());
}

SupplierHeader ReadSupplierHeader(const dao::Database& base)
{
    SupplierHeader header;
    // An error part way leaves the fields read so far filled but `read` false, so callers test
    // `read` before using the others.
    header.read = dao::ErrorNumberOf([&] {
                      dao::Recordset table = base.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
                      table.MoveFirst();
                      header.title = table.Fields(0).Value().toString();
                      header.databaseType = table.Fields(QStringLiteral("DatabaseType")).Value().toString();
                      header.databaseName = table.Fields(QStringLiteral("DatabaseName")).Value().toString();
                      header.supplierCode = table.Fields(QStringLiteral("SupplierCode")).Value().toString();
                      table.Close();
                  }) == 0;
    return header;
}

QString DiscountBasePath()
{
    // The name is appended directly, so the directory entry must bring its own trailing separator.
    return startup::G().DatabaseDirectories[SupplierBaseDirectory].trimmed() + QStringLiteral("remises.rem");
}

bool UpdateDiscounts::CheckBase(const dao::Database& base, std::optional<QString>& problem)
{
    problem.reset();
    const SupplierHeader header = ReadSupplierHeader(base);
    if (!header.read)
        return false;
    if (!header.discountCoded()) {
        problem = Text(6848);
        return false;
    }
    const QString path = DiscountBasePath();
    if (!QFileInfo::exists(path)) {
        problem = Text(4159) + QStringLiteral(" (") + path + QLatin1Char(')');
        return false;
    }
    const QString code = header.supplierCode.trimmed().toUpper();
    // The rates are keyed by family alone; without this a family code used by two makers would
    // return the first maker's rate for the second.
    if (code != supplierCode_)
        rates_.clear();
    supplierCode_ = code;
    if (open_)
        return true;
    bool agreed = false;
    const int error = dao::ErrorNumberOf([&] {
        database_ = startup::G().TheWorkspace.OpenDatabase(path);
        dao::Recordset makers = database_.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        makers.setIndex(QStringLiteral("FABIndex"));
        makers.Seek(u"=", {supplierCode_});
        // The maker must be listed, and its database name must match the one in the supplier
        // base's Header, except for a private base, which skips the name comparison.
        if (makers.NoMatch())
            problem = Text(4055) + QLatin1Char(' ') + supplierCode_ + QLatin1Char(' ') + Text(2596);
        else if (!header.privateBase() &&
                 !database::IsSameDatabaseName(header.databaseName,
                                               makers.Fields(QStringLiteral("DatabaseName")).Value().toString(), false))
            problem = Text(3842);
        makers.Close();
        // Leaving here keeps `agreed` false, so the common exit below closes what was opened.
        if (problem)
            return;
        // The inner ErrorNumberOf keeps a failure on this table from ending the outer block; its
        // result is ignored because discounts also work without contextual rebates.
        dao::ErrorNumberOf([&] {
            contextRebates_ = database_.OpenRecordset(QStringLiteral("ContextualRebates"), dao::dbOpenTable);
            contextRebates_.setIndex(QStringLiteral("ContextRebateIndex"));
        });
        discounts_ = database_.OpenRecordset(QStringLiteral("remises"), dao::dbOpenTable);
        discounts_.setIndex(QStringLiteral("MainIndex"));
        agreed = true;
    });
    // Close leaves open_ false, so the next call starts again from opening the database.
    if (error != 0 || !agreed) {
        Close();
        return false;
    }
    open_ = true;
    return true;
}

ArticleDiscount UpdateDiscounts::Lookup(const dao::Recordset& article)
{
    ArticleDiscount result;
    const QString family = article.Fields(u"Familly").Value().toString().trimmed();
    if (family.isEmpty()) {
        result.error = Text(3708);
        return result;
    }
    // Under a named discount context the stored rates are neither used here nor added to at the
    // end.
    const bool kept = discounts::ActiveDiscountContext().name.trimmed().isEmpty();
    if (const auto found = rates_.constFind(family); kept && found != rates_.cend())
        return *found;
    const int error = dao::ErrorNumberOf([&] {
        // The seek places discounts_ on the record of this maker and family before
        // FindArticleDiscount receives it.
        discounts_.Seek(u"=", {supplierCode_, family});
        if (discounts_.NoMatch()) {
            result.error = Text(3866);
            return;
        }
        bool invalid = false, noValue = false;
        result.rate = discounts::FindArticleDiscount(contextRebates_, discounts_, invalid, noValue, result.contextPrice,
                                                     result.price);
        // When both flags are set, the missing value is the one reported.
        if (noValue)
            result.error = Text(3943);
        else if (invalid)
            result.error = Text(3944);
    });
    // A database error is reported with the same text as a family that was not found.
    if (error != 0 && result.error.isEmpty())
        result.error = Text(3866);
    if (!result.error.isEmpty())
        result.rate = 0;
    // Results that carry an error text, such as an unknown family, are kept too; after a database
    // error nothing is stored, so the next article of that family tries again.
    if (kept && error == 0)
        rates_.insert(family, result);
    return result;
}

void UpdateDiscounts::Close()
{
    // Each close has its own ErrorNumberOf, so one that fails does not stop the others, and the
    // tables go before their database.
    dao::ErrorNumberOf([&] { discounts_.Close(); });
    dao::ErrorNumberOf([&] { contextRebates_.Close(); });
    dao::ErrorNumberOf([&] { database_.Close(); });
    // Fresh objects replace the closed ones, so CheckBase can open the base again later.
    discounts_ = dao::Recordset();
    contextRebates_ = dao::Recordset();
    database_ = dao::Database();
    open_ = false;
    rates_.clear();
}

} // namespace transfer
