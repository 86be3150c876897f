// Searching the minute lines of an estimate: a text in chosen fields, a mark
// (highlight colour or attachment), or a line that breaks a consistency rule.
// A walk starts after the current line, wraps, and examines the current line last.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <functional>
#include <optional>

namespace minute {

// Bits of MinuteFindOptions.
enum MinuteFindBit : int {
    FindInDescription = 1,
    FindInUnit = 2,
    FindInReference = 4,
    FindInFamilly = 8,
    FindInSupplier = 16,
    FindInUserDefinedField = 32,
    FindMatchCase = 64,
    FindWholeWords = 128,
    FindInAllTasks = 256,
};
constexpr int FindFieldBits = 63;
// Bit of MinuteAnomalySearchFlags: the open task only; bits 1 .. 1024 are the rules.
constexpr int AnomalyOpenTaskOnly = 2048;
constexpr int AnomalyRuleCount = 11;

// The search keyword a text stands for (0 .. 8 for language texts 8350 .. 8358), -1 for a plain text.
int MinuteSearchKeywordOf(const QString& text);

// What a line matched: the slot of the field where the text was found, or
// the Description slot for an attachment keyword, or -1 (keep the column) for a highlight.
struct MinuteTextMatch {
    bool Matched = false;
    int Slot = -1;
};
MinuteTextMatch MatchMinuteLineText(const dao::Recordset& line, const QString& text, int options);

// The first rule among `flags` that the line breaks (its bit), 0 when none.
int MinuteLineAnomaly(const dao::Recordset& line, int flags);
// The language text of a rule's message.
int MinuteAnomalyMessage(int bit);

struct MinuteLineRef {
    QString Task;
    int Line = 0;
    int Slot = -1; // what the test gave back for the column
};

// Gives the next leaf task after `key` in the tree ("" at the end); the root
// key "0100000000000000" gives the first leaf.
using NextLeafTaskOf = std::function<QString(const QString& key)>;
// Examines one line: true when it matches, `slot` telling the column to show.
using MinuteLineTest = std::function<bool(const dao::Recordset& line, int& slot)>;

// The next line after (task, line) that `test` accepts: in the task only, or
// over every leaf task in tree order, wrapping round; the start line is
// examined last. Header lines never match, nor companion lines when
// `skipCompanions`. Nothing when no line matches.
std::optional<MinuteLineRef> FindNextMinuteLine(const dao::Database& estimate, const QString& task, int line,
                                                bool allTasks, bool skipCompanions, const NextLeafTaskOf& nextLeaf,
                                                const MinuteLineTest& test);

} // namespace minute
