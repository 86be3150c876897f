// The conversion steps of the estimate version upgrade. Each converts the
// estimate file at `path` in place, takes the safety copy first
// (EnsureEstimateReplica) and sets `failed` when it failed, after its message;
// none records a version (the upgrade does once the step succeeded).
#pragma once

#include "database/Globals.h"

#include <QString>

namespace database {

// Files up to 419: a new base of the current layout, beside the file, receives
// every table of the old one by field position and takes its place.
void RebuildEstimateBase(const QString& path, bool& failed, bool& copyMade);

// What the fused rebuild made of the work of the steps after it.
struct StepsDoneByRebuild {
    // The minute table it wrote is already what RestructureMinuteTableWidened
    // would make of it (the old one had no field at positions 32 to 41).
    bool minutesCurrent = false;
    // The task texts are converted as ConvertTaskTexts converts them.
    bool textsConverted = false;
    // The task table it wrote holds tasks and has the fields RestructureTaskTable
    // keeps: that step leaves it as it is.
    bool tasksCurrent = false;
    // No environment workbook is stored: RestoreEnvironSheet has none to store again.
    bool noEnvironSheet = false;
};

// RebuildEstimateBase and ConvertMinuteHeaders in one pass, which reads the
// estimate `source` (left as it is) and writes the file of the numbering step
// at `path`, in the Jet 3.x format of the upgrade's working copies. When
// `convertTexts`, the task texts are converted with the numbering when they
// can be without the office program and their keys are all set and distinct.
void RebuildEstimateBaseNumbered(const QString& source, const QString& path, bool convertTexts, bool& failed,
                                 bool& copyMade, StepsDoneByRebuild& outcome);

// Files up to 421: the tasks without sub-tasks become minutes, every task and
// its lines get their whole-minute number, minutes get their lines 0 and 1.
void ConvertMinuteHeaders(const QString& path, bool& failed, bool& copyMade);

// Files up to 423: the environment workbook is stored again in the current form.
void RestoreEnvironSheet(const QString& path, bool& failed, bool& copyMade);

// Files up to 424: a task table of fewer than 241 fields is rebuilt with them.
void RestructureTaskTable(const QString& path, bool& failed, bool& copyMade);

// Files up to 512: the ten fields at positions 32 to 41 of the minute table are
// dropped and the table is rebuilt with the current layout.
void RestructureMinuteTable(const QString& path, bool& failed, bool& copyMade);

// Files up to 602: a minute table whose reference is narrower than 50
// characters is rebuilt; the whole-minute index is dropped.
void WidenMinuteReference(const QString& path, bool& failed, bool& copyMade);

// RestructureMinuteTable and WidenMinuteReference in one pass (the whole-minute
// index the first makes and the second drops is not made).
void RestructureMinuteTableWidened(const QString& path, bool& failed, bool& copyMade);

// The error box of a failed step: its lead text, the engine's error number
// in six digits and its description.
void ShowConversionFailure(int leadText, const dao::Error& error);

} // namespace database
