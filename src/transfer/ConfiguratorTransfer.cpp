/*
 * Turns a configurator's answer into transfer records and writes them in one call: a header at
 * level 0 first, then the answer's lines at level 1 in their given order. An empty answer still
 * gives a file with its header.
 */
#include "transfer/ConfiguratorTransfer.h"

#include "platform/dao/Types.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/TransferFile.h"

#include <QDateTime>
#include <QFileInfo>

namespace transfer {

namespace {

QString ConfiguratorSupplierBase(const attachments::ConfigurationExchange& exchange)
{
    return exchange.SupplierDatabase + QStringLiteral(".TRB");
}

} // namespace

// A supplier database "TUBES" gives "09 - TUBES.TRB".
QString ConfiguratorBaseLabel(const attachments::ConfigurationExchange& exchange)
{
    return QStringLiteral("%1 - ").arg(ConfiguratorDirectory, 2, 10, QLatin1Char('0')) +
           ConfiguratorSupplierBase(exchange);
}

bool WriteConfiguratorTransferFile(const QString& path, const std::vector<attachments::AnswerLine>& answer,
                                   const attachments::ConfigurationExchange& exchange, const QString& headerName)
{
    // Read once, so that the header and the lines carry the same base and article date.
    const double now = dao::DateToSerial(QDateTime::currentDateTime());
    // The header names the configuration as its source: its file with the extension CFG.
    TransferArticle header;
    // completeBaseName drops only the last extension: "kit.v2.dat" becomes "kit.v2.CFG" before
    // ProperCase sets its letters.
    header.description = GroupRecordHead(
        0, ConfiguratorDirectory,
        startup::ProperCase(QFileInfo(exchange.ConfigFile).completeBaseName() + QStringLiteral(".CFG")), headerName);
    header.family = startup::Text(4780);
    header.baseDate = header.articleDate = now;
    std::vector<TransferArticle> records{header};
    // Each article line stands for one article at the answer's price.
    for (const attachments::AnswerLine& line : answer) {
        TransferArticle a;
        a.description = GroupRecordHead(1, ConfiguratorDirectory, ConfiguratorSupplierBase(exchange), line.description);
        a.reference = line.reference;
        a.unitPrice = line.price;
        a.baseDate = a.articleDate = now;
        records.push_back(std::move(a));
    }
    return WriteTransferFile(path, records, TransferLayout::Group);
}

} // namespace transfer
