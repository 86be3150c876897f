// Task labels: the odometer that gives a new task its label from the one
// before it, and the labels of a renumbering that follows the tree.
#pragma once

#include <QString>

#include <vector>

namespace tasks {

constexpr int MaxLabelLength = 15;

// The label after `previous` (an empty one counts as one blank): for a
// sub-task, `previous` followed by `subTaskSuffix`; otherwise the last number
// or letter run counted up (9 -> 10, 1.09 -> 1.10, Z -> AA, B) -> C)). At most
// 15 characters.
QString Intelligence_key(QString previous, bool subTask, const QString& subTaskSuffix);

// The labels of tasks of these depths (2 and more, in screen order; the root
// excluded): the first takes `firstLabel`, a deeper task the sub-label of the
// last label of the depth above it, any other the label after the last one
// given at its own depth.
std::vector<QString> RenumberedLabels(const std::vector<int>& depths, const QString& firstLabel,
                                      const QString& subTaskSuffix);

} // namespace tasks
