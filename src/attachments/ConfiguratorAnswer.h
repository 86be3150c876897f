// A configurator's answer read back: the article lines of its answer file
// (a heading, then price, reference and description separated by tabs), the
// files it keeps zipped for the block's header line, and the exchange folder
// cleared once the answer is taken in.
#pragma once

#include "attachments/ConfiguratorLaunch.h"

#include <QString>

#include <optional>
#include <vector>

namespace attachments {

inline constexpr int MaxAnswerLines = 501;
inline constexpr int AnswerFieldSize = 255;
inline constexpr double UnreadableAnswerPrice = 999999999;
// The answer holds at most 501 lines of about 510 characters; a larger file is no answer.
inline constexpr qint64 MaxAnswerFileSize = qint64(4) << 20;

struct AnswerLine {
    double price = 0;
    QString reference;
    QString description;

    bool operator==(const AnswerLine&) const = default;
};

// ReadConfiguratorAnswer: the article lines of the answer file, at most 501;
// blank lines and lines beginning with ";" are skipped. Each faulty line is
// named in a message: one without its second tab takes entry 5044 as
// reference, one without any tab is left out, a price that is no number reads
// 999999999. Nothing, after a message naming the file, when it cannot be read
// or is no text (too large, NUL characters).
std::optional<std::vector<AnswerLine>> ReadConfiguratorAnswer(const QString& path);

// A price of the answer in the system's notation, else with its first full
// stop and its first comma read as the decimal separator; an empty text is 0.
// Nothing when neither gives a finite number.
std::optional<double> ParseAnswerPrice(const QString& text);

// The binary files of the exchange, from the first up to the first empty one,
// zipped into "6.zip" of the first one's folder (an older one deleted first).
// Its path, or empty after the message of the failure.
QString ZipConfiguratorFiles(const ConfigurationExchange& exchange);

// After a failure to keep the configurator's files: each binary file copied
// into a new dated folder beside the answer, and the folder named in a
// message with `storeError` when there is one.
void RescueConfiguratorFiles(const ConfigurationExchange& exchange, const QString& storeError);

// The answer file, the binary files and "6.zip" deleted; failures are ignored.
void ClearConfiguratorAnswer(const ConfigurationExchange& exchange);

} // namespace attachments
