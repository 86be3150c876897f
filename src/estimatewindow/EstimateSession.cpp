#include "estimatewindow/EstimateSession.h"

#include "platform/sheet/Workbook.h"

namespace estimatewindow {

EstimateSession::EstimateSession() = default;
EstimateSession::~EstimateSession() = default;

} // namespace estimatewindow
