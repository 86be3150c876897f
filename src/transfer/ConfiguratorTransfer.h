// The transfer file of a configurator's answer, in the group layout: a header
// record naming the configuration, then one record per article line, each
// priced as the answer says and tied to the supplier's base of directory 9.
#pragma once

#include "attachments/ConfiguratorAnswer.h"

#include <QString>

#include <vector>

namespace transfer {

inline constexpr int ConfiguratorDirectory = 9;

// "09 - " and the supplier's base: the source of the block's lines.
QString ConfiguratorBaseLabel(const attachments::ConfigurationExchange& exchange);

// Writes the file at `path`; false when it could not be written.
bool WriteConfiguratorTransferFile(const QString& path, const std::vector<attachments::AnswerLine>& answer,
                                   const attachments::ConfigurationExchange& exchange, const QString& headerName);

} // namespace transfer
