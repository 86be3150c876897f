#include "management/ManagementBase.h"

#include "management/QuotationData.h"
#include "platform/dao/Dao.h"

#include <QStringList>

namespace management {

namespace {

ClientRecord ClientOf(const dao::Recordset& r)
{
    const auto text = [&](int i) { return r(i).Value().toString(); };
    return {text(0), text(1), text(2), text(3), text(4), text(5), text(6)};
}

const QString kClientColumns = QStringLiteral(
    "[CLI-Number], [CLI-Company], [CLI-Address], [CLI-ContactName], [CLI-Telephone], [CLI-TeleFax], [CLI-Email]");

// The number of the first entry of a value list whose string equals `text` (trimmed, case-blind).
std::optional<double> ValueNumber(const dao::Database& base, const QString& table, const QString& prefix,
                                  const QString& text)
{
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT [%1Number], [%1String] FROM [%2] ORDER BY [%1Number]").arg(prefix, table), {},
        dao::dbOpenSnapshot);
    const QString wanted = text.trimmed().toUpper();
    for (; !r.EOF_(); r.MoveNext())
        if (r(1).Value().toString().trimmed().toUpper() == wanted)
            return r(0).Value().toDouble();
    return std::nullopt;
}

void WriteQuotationFields(const dao::Database& base, double virtualNumber, const QuotationFields& f)
{
    base.Execute(QStringLiteral("UPDATE Quotation SET [QUO-ClientNumber] = ?, [QUO-EstimatedPrice] = ?, "
                                "[QUO-LastAmount] = ?, [QUO-BoundDate] = ?, [QUO-DelayedDate] = ?, "
                                "[QUO-Currency] = ?, [QUO-Title] = ?, [QUO-LastCurrency] = ?, [QUO-Comments] = ? "
                                "WHERE [QUO-VirtualNumber] = ?"),
                 {f.clientNumber.trimmed(), f.estimatedPrice, f.estimatedPrice, f.boundDate,
                  f.delayedDate.isValid() ? f.delayedDate : FromDaySerial(0), f.currency, f.title.trimmed(), f.currency,
                  f.comments, virtualNumber});
    const std::pair<const char*, std::optional<double>> lists[] = {
        {"QUO-ProjectKindNumber", ValueNumber(base, "ProjectKindTable", "ProjectKind", f.projectKind)},
        {"QUO-LastManageNumber", ValueNumber(base, "WhoManageTable", "WhoManage", f.whoManages)},
    };
    for (const auto& [field, number] : lists)
        if (number)
            base.Execute(
                QStringLiteral("UPDATE Quotation SET [%1] = ? WHERE [QUO-VirtualNumber] = ?").arg(QLatin1String(field)),
                {*number, virtualNumber});
}

} // namespace

ImmediateTransaction::ImmediateTransaction(const dao::Database& base) : base_(base)
{
    base_.Execute(QStringLiteral("BEGIN IMMEDIATE"));
}

ImmediateTransaction::~ImmediateTransaction()
{
    if (open_)
        dao::ErrorNumberOf([&] { base_.Execute(QStringLiteral("ROLLBACK")); });
}

void ImmediateTransaction::Commit()
{
    base_.Execute(QStringLiteral("COMMIT"));
    open_ = false;
}

std::vector<ClientRecord> AllClients(const dao::Database& base)
{
    std::vector<ClientRecord> clients;
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT %1 FROM Client ORDER BY [CLI-Number]").arg(kClientColumns), {}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        clients.push_back(ClientOf(r));
    return clients;
}

void WriteClient(const dao::Database& base, ClientRecord client)
{
    const int width = base.TableDefs()[QStringLiteral("Client")].Fields()[QStringLiteral("CLI-Company")].Size();
    client.company = client.company.trimmed().left(width < 51 ? 50 : 255).trimmed();
    const QVariantList values{client.company,   client.address, client.contact,
                              client.telephone, client.fax, client.email};
    if (LookUpClient(base, client.number)) {
        base.Execute(QStringLiteral("UPDATE Client SET [CLI-Company] = ?, [CLI-Address] = ?, [CLI-ContactName] = ?, "
                                    "[CLI-Telephone] = ?, [CLI-TeleFax] = ?, [CLI-Email] = ? WHERE [CLI-Number] = ?"),
                     values + QVariantList{client.number.trimmed()});
        return;
    }
    base.Execute(QStringLiteral("INSERT INTO Client (%1) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(kClientColumns),
                 QVariantList{client.number.trimmed()} + values);
}

std::optional<double> FindQuotationNumber(const dao::Database& base, const QString& number)
{
    const QString wanted = number.trimmed().toUpper();
    if (wanted.isEmpty())
        return std::nullopt;
    dao::Recordset r =
        base.OpenRecordset(QStringLiteral("SELECT [QUO-VirtualNumber], [QUO-QuotationNumber] FROM Quotation "
                                          "WHERE [QUO-QuotationNumber] IS NOT NULL ORDER BY [QUO-VirtualNumber]"),
                           {}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        if (r(1).Value().toString().trimmed().toUpper() == wanted)
            return r(0).Value().toDouble();
    return std::nullopt;
}

bool QuotationExists(const dao::Database& base, double virtualNumber)
{
    dao::Recordset r = base.OpenRecordset(QStringLiteral("SELECT 1 FROM Quotation WHERE [QUO-VirtualNumber] = ?"),
                                          {virtualNumber}, dao::dbOpenSnapshot);
    return !r.EOF_();
}

void WriteNewQuotation(const dao::Database& base, double virtualNumber, const QuotationFields& fields)
{
    if (QuotationExists(base, virtualNumber)) {
        base.Execute(QStringLiteral("UPDATE Quotation SET [QUO-StoredState] = 1, [QUO-QuotationNumber] = ?, "
                                    "[QUO-LastResult] = 0 WHERE [QUO-VirtualNumber] = ?"),
                     {fields.quotationNumber.trimmed(), virtualNumber});
        base.Execute(QStringLiteral("DELETE FROM VersionTable WHERE [VS-VirtualNumber] = ?"), {virtualNumber});
    } else {
        base.Execute(QStringLiteral("INSERT INTO Quotation ([QUO-StoredState], [QUO-QuotationNumber], "
                                    "[QUO-VirtualNumber]) VALUES (1, ?, ?)"),
                     {fields.quotationNumber.trimmed(), virtualNumber});
    }
    WriteQuotationFields(base, virtualNumber, fields);
}

bool UpdateQuotation(const dao::Database& base, double virtualNumber, const QuotationFields& fields)
{
    if (!QuotationExists(base, virtualNumber))
        return false;
    WriteQuotationFields(base, virtualNumber, fields);
    return true;
}

QStringList ValueListStrings(const dao::Database& base, const QString& table, const QString& prefix)
{
    QStringList strings;
    dao::Recordset r = base.OpenRecordset(
        QStringLiteral("SELECT [%1String] FROM [%2] ORDER BY [%1Number]").arg(prefix, table), {}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        strings << r(0).Value().toString().trimmed();
    return strings;
}

} // namespace management
