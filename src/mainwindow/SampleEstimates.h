// The estimates shipped with the program: a sample of a small electrical job
// (tasks, minute lines of supplies and labour, hourly rates) that a new user
// opens at once, and a model to start new estimates from. Both are made by
// the program's own estimate creator and packed as archives.
#pragma once

#include <QString>

namespace mainwindow {

enum class ShippedEstimate { Sample, Model };

// File names of the shipped archives: the sample in the program folder, the
// model in its "Modèles" sub-folder (so that it is not listed as a sample).
QString ShippedEstimateName(ShippedEstimate kind);
inline constexpr char ShippedModelsFolder[] = "Modèles/";

// Writes the archive `archivePath` (".dvz"); an existing one is replaced.
// False when it could not be made (reported by the packer).
bool WriteShippedEstimate(ShippedEstimate kind, const QString& archivePath);

// An estimate of `taskCount` tasks (at least 2) made of the sample's, for trying
// large estimates: under the root, lots of 50 chapters of 19 tasks each.
bool WriteLargeSample(const QString& archivePath, int taskCount);

} // namespace mainwindow
