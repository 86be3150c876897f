// libzip calls its archive type `struct zip`, which clashes with our namespace
// zip: its declarations are put in namespace libzip (the functions keep their C
// linkage). Include libzip through this header only.
#pragma once

// What zip.h includes, first, so that it lands in the global namespace.
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>
#include <time.h>

namespace libzip {
#include <zip.h>
} // namespace libzip
