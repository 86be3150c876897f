// The glossary of standard minute lines in the buffer database: numbered
// entries (codes 1 to 999), each a block of lines under its entry key, listed
// by the entry's image line (a copy of its first line under "GLOSSARY-IMAGE-X").
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <vector>

namespace minute {

constexpr int GlossaryLastCode = 999;

// "GLOSSARY-----" and the code in three digits.
QString GlossaryEntryKey(int code);
// The older key of codes 1 to 99: "GLOSSARY------" and the code in two digits.
QString OlderGlossaryEntryKey(int code);

struct GlossaryEntry {
    int Code = 0;
    QString Description; // the entry's title
    QString Reference;
};

// The entries that are not empty (an image line with a description or a reference), by code.
std::vector<GlossaryEntry> ListGlossaryEntries(const dao::Database& buffer);

// Stores lines first..last of `taskIndex` as entry `code` and its image line.
// Returns the lines stored.
int WriteGlossaryEntry(const dao::Database& estimate, const dao::Database& buffer, const QString& taskIndex, int first,
                       int last, int code, bool stripFlags, bool minuteInError);

// The key the lines of entry `code` are read from: its key, or the older one
// when only that holds lines; empty when the entry has no lines.
QString GlossaryReadKey(const dao::Database& buffer, int code);

// Deletes the lines of entry `code` (under both keys) and blanks its image line.
void DeleteGlossaryEntry(const dao::Database& buffer, int code);

} // namespace minute
