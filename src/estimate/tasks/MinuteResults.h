// A minute's cost total into its task: the task record (prices, received
// total, wrong mark) and the unit price of the tasks of its link.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

namespace tasks {

struct MinuteResultWrite {
    bool written = false;    // the task was found and its record saved
    int row = 0;             // its task-sheet row (position + 3)
    double pricePerUnit = 0; // its cost price per unit after the write
    int priceFailure = 0;    // the error number of a price that could not be set (0: none)
    QString label;
    int depth = 0;
};

struct MinuteResultSettings {
    bool linksOff = false;            // bit 0x800 of EnvirWord: links between tasks not used
    bool masterDoNotCalcTree = false; // a wrong task marks the root wrong too
};

// Writes `prTotalPassed` into the task `taskToWriteIn` through `records` (the
// window's task recordset, whose index and position are kept): a linked task
// takes its master's total and wrong mark instead (found through `mouse`),
// which come back in the two in-out arguments. Nothing for a key that is not
// 16 characters or starts with the character 0, or a task not found.
MinuteResultWrite WriteValidDataInWPR(dao::Recordset& records, dao::Recordset& mouse, const QString& taskToWriteIn,
                                      double& prTotalPassed, bool& dataIsWrong, const MinuteResultSettings& settings);

// Every task of link `linkNumber` gets `pricePerUnit` (rounded to four decimals).
void WriteLinkPrice(const dao::Database& estimate, int linkNumber, double pricePerUnit);

} // namespace tasks
