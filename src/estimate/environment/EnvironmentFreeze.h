// The shared areas frozen when an estimate becomes the next progress
// statement: their formulas replaced by the values they show, and locked on request.
#pragma once

namespace sheet {
class Workbook;
}
namespace estimatefile {
struct EstimateOptions;
}

namespace environment {

class EnvironmentWindow;

// Sheet number of a freeze setting that names the bill-of-quantities sheet (sheet 2 of the task workbook).
constexpr int BordereauFreezeSheet = 38;

// FreezeSharedAreas: the three areas of the options, on sheet 1 or 20 to 37
// of the environment workbook or on the bill-of-quantities sheet of `tasks`;
// each failure is reported and the other areas still run. Current sheets and
// selections are set back.
void FreezeSharedAreas(EnvironmentWindow& window, sheet::Workbook& tasks);

} // namespace environment
