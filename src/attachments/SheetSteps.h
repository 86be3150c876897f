// Steps of the sheet engine run by the workbook window.
#pragma once

#include "platform/sheet/References.h"

namespace attachments {

// Runs a step of the sheet engine; false when it raised its error.
template <typename Step> bool Done(Step&& step)
{
    try {
        step();
        return true;
    } catch (const sheet::Error&) {
        return false;
    }
}

} // namespace attachments
