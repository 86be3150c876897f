// A quantity typed into a minute line of a large estimate, up to the bordereau's
// grand total, the minute closed as the user leaves it for the bordereau.
#pragma once

#include <QString>

namespace typedquantity {

constexpr int kTasks = 5000;

// Run in a child process of its own under the program home `home`: writes the
// estimate, opens it and types quantities. Prints "<store s> <close s> <cpu s>",
// the medians of the rounds (the CPU time of each round's whole path); a
// non-zero result when a step failed.
int Run(const QString& home);

} // namespace typedquantity
