// The C notation of numbers for the current thread while a guard lives: libxlsxwriter
// prints numbers with the C library, whose locale follows the environment.
#pragma once

#include <locale.h>

namespace sheet {

class CNumbersOnThisThread {
public:
    CNumbersOnThisThread();
    ~CNumbersOnThisThread();
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

private:
    locale_t c_ = nullptr;
    locale_t previous_ = nullptr;
};

} // namespace sheet
