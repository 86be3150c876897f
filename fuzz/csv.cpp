// The delimited text reader. The first byte chooses the separators of the program
// (odd: decimal comma); the rest is the file.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto settings =
        sheet::FormatSettings::ForDecimalSeparator((data[0] & 1) ? QLatin1Char(',') : QLatin1Char('.'));
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    fuzz::ReadAndUse(fuzz::WriteInput(file, QStringLiteral("input.csv")), settings);
    return 0;
}
