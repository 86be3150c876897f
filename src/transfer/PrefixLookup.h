// Minute lines looked up by base prefix: "RXT4711" or "RXT CABLE" in a line's
// text names the base of prefix RXT and a reference or a label there; the line
// is rewritten from the article found, or the base's window opens on a filter.
#pragma once

#include "platform/dao/Dao.h"
#include "transfer/LineUpdate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace transfer {

// The minute fields a prefixed text may stand in, in the order they are tried:
// Description, Reference, Supplier, Familly, UserDefinedField.
inline constexpr int PrefixLookupFields[] = {2, 19, 18, 20, 21};

// What a line's text asks for.
struct PrefixSearch {
    QString Prefix;
    QString Value;
    bool ByLabel = false;
    bool Filter = false; // the value holds "?" or "*"
};

// `text` as the look-up reads it. `defaultPrefix`: the prefix of the estimate's
// single base, which a text without its own prefix is looked up under. In an
// import run only the part of the value before the look-up marker counts.
PrefixSearch ReadPrefixSearch(const QString& text, const QString& defaultPrefix, bool importRun);

struct PrefixLookupRequest {
    dao::Database Estimate;
    QString TaskKey;
    // The selected lines of the task.
    int FirstLine = 0;
    int LastLine = 0;
    // The field of the selection's one column when it is one of PrefixLookupFields; 0 otherwise.
    int SelectedField = 0;
    // The fields of PrefixLookupFields whose column is shown and open to entry.
    std::vector<int> EnteredFields;
    // The estimate's single base ("NN - NAME"), empty when it has none.
    QString DefaultBase;
    // An import run asks nothing about unknown prefixes and looks up only marked texts.
    bool ImportRun = false;
    // Handed to the update: never ask for a base.
    bool ImportRunToUpdate = false;
    LineUpdateEstimate Settings;
    QWidget* Owner = nullptr; // of the windows and dialogs opened
    // Makes line `line` of the task the minute's current line (a group found takes its place).
    std::function<void(int line)> SelectLine;
    // Adds an empty line after line `line`, the task's last, before a group takes that line's place.
    std::function<void(int line)> AddLineAfterLast;
    // An import run's list of the group windows opened for a look-up over
    // several lines: the import closes them at its end (CloseGroupWindows).
    std::vector<QPointer<QWidget>>* GroupWindowsToClose = nullptr;
};

struct PrefixLookupResult {
    bool NoField = false; // no column to search: nothing done
    bool Changed = false; // lines were rewritten
};

// ReplaceSelectedLinesFromBases: the selected lines, top to bottom, until the
// end, a stop of the cancel panel (DialogParam14 "CANCEL"), a missing base or
// a window opened for the user to pick in.
PrefixLookupResult ReplaceSelectedLinesFromBases(const PrefixLookupRequest& request);

// Closes the group windows of the list still open, and empties it.
void CloseGroupWindows(std::vector<QPointer<QWidget>>& windows);

} // namespace transfer
