// The .VTS reader. The input is the unpacked body of the file, packed here, so that
// the reader sees every input past its header and checksum.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray file("ZVTS\0\1", 6);
    file += qCompress(data, qsizetype(size), 1);
    fuzz::ReadAndUse(fuzz::WriteInput(file, QStringLiteral("input.vts")));
    return 0;
}
