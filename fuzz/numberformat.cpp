// The number formatter: the first 8 bytes are a number, the rest a format code in
// UTF-8. The number is shown only when finite, as the formatter receives no other.
#include "FuzzSupport.h"

#include "platform/sheet/NumberFormat.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sheet;
    if (size < sizeof(double))
        return 0;
    double number;
    std::memcpy(&number, data, sizeof number);
    const QString format =
        QString::fromUtf8(reinterpret_cast<const char*>(data + sizeof number), qsizetype(size - sizeof number));
    static const FormatSettings dot;
    static const FormatSettings comma = FormatSettings::ForDecimalSeparator(QLatin1Char(','));
    if (std::isfinite(number)) {
        FormatValue(Value::number(number), format, dot);
        FormatValue(Value::number(number), format, comma);
    }
    FormatValue(Value::text(format), format, dot);
    FormatValue(Value::boolean(number > 0), format, comma);
    IsDateFormat(format);
    IsNumberOnlyFormat(format);
    return 0;
}
