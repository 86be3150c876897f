// Contract prices from a group base: the heading line of every group inserted
// from the base takes the group's selling price times a coefficient as its fixed
// selling price, and the group's lines are marked as covered by it; or those
// fixed prices are removed again.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace dao {
class Database;
}

namespace bordereau {

// Coefficients accepted for the contract prices.
inline constexpr double LowestContractCoefficient = 0.05;
inline constexpr double HighestContractCoefficient = 5;

// A task without sub-tasks, in screen order, and its path for the messages.
struct ContractTask {
    QString key;
    QString path;
};

struct ContractPriceRun {
    QString baseLabel; // "NN - file", as the minute lines' DatabaseSource holds it
    // The coefficient of the prices; none: the fixed prices are removed.
    std::optional<double> coefficient;
    // A question about a line that cannot be priced: true to go on with the next line.
    std::function<bool(const QString& question)> askToGoOn;
    // Before each task, and after each line written.
    std::function<void(const QString& taskPath, int linesWritten)> progress;
};

struct ContractPriceResult {
    int linesWritten = 0;
    bool stopped = false; // the user stopped the run at a question
};

// The coefficient typed (comma or point), 0 counting as 1 and empty as 1; none when unreadable
// or outside the accepted range.
std::optional<double> ReadContractCoefficient(const QString& typed);

// The group base a label "NN - file" names: the file inside database directory NN; empty
// when the label names no directory or leaves it.
QString ContractBasePath(const QString& baseLabel);

// Walks the minutes of `tasks`. `groups` (the group base, for applying) is read on its
// "Groups" table. Errors of the database are thrown (dao::Error).
ContractPriceResult RunContractPrices(dao::Database& estimate, dao::Database* groups,
                                      const std::vector<ContractTask>& tasks, const ContractPriceRun& run);

} // namespace bordereau
