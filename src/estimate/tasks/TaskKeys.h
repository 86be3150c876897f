// Task keys, node keys and positions of an estimate's tasks.
#pragma once

#include <QString>

namespace tasks {

inline const QString RootKey = QStringLiteral("0100000000000000");
inline const QString FirstTaskKey = QStringLiteral("0101000000000000");
constexpr int MaxTreeNodes = 20000;      // positions from here on never belong to tree tasks
constexpr double DeletionMark = -11111.11; // in WPRPRDataFromMinute: the record goes
constexpr int TaskSheetFirstRow = 3;     // the root's row; a task's row is its position + 3

// Depth of a task key: its leading pairs of value above 0 (an "FF" pair in any
// case counts), at most 8; 0 for an empty key or one whose first pair is 0.
int ReturnIndent(const QString& key);

// A key of buffer copies ("FF" or "ZZ" first), never kept in an estimate.
bool IsBufferKey(const QString& key);

// The tree node key of a position ("0A" for the root) and back.
QString NodeKey(int position);
int NodePosition(const QString& nodeKey);

} // namespace tasks
