// Program-wide values of the database files: the flags an estimate's opening
// shares with its version upgrade, the conversion steps of the upgrade, and
// what the upgrade needs of the main window.
#pragma once

class QDialog;

#include "platform/dao/Dao.h"

#include <QString>

#include <array>
#include <functional>
#include <map>

namespace database {

// The conversion steps of the version upgrade, in chain order.
enum class ConversionStepId {
    RebuildEstimateBase,
    ConvertMinuteHeaders,
    RestoreEnvironSheet,
    RestructureTaskTable,
    ConvertTaskTexts,
    RestructureMinuteTable,
    WidenMinuteReference,
};

// One conversion step: converts the estimate file at `path` in place. It sets
// `failed` when it failed or the user cancelled the safety copy, and takes the
// safety copy through EnsureEstimateReplica(path, copyMade) before it changes
// anything. It does not record a version: the upgrade records the step's
// version once the step has succeeded.
using ConversionStep = std::function<void(const QString& path, bool& failed, bool& copyMade)>;

// The program's own steps (database/ConversionSteps.h), each under its name.
std::map<ConversionStepId, ConversionStep> DefaultConversionSteps();

struct Globals {
    // Set by the opening of an estimate and by the version upgrade.
    QString SourceEstimateFile; // the user's file when the upgrade works on a cache copy
    bool ReadingOtherEstimate = false;
    bool EstimateWasConverted = false;
    bool TextConversionDone = false;
    bool EstimateFileFlaggedInError = false;

    // The buffer database, open exclusively from the main window's load to its unload,
    // and a table recordset on its WordProc.
    dao::Database BufferDatabase;
    dao::Recordset BufferRecordset;

    // The conversion steps by name, as registered; an estimate whose upgrade
    // needs a step missing here is refused.
    std::map<ConversionStepId, ConversionStep> ConversionSteps = DefaultConversionSteps();

    // What the upgrade needs of the main window, set by it: its read-only
    // opening flag, its status timer (stopped while files are copied) and the
    // first panel of its status bar. Unset, they answer false and do nothing.
    std::function<bool()> ReadOnlyModeActive;
    std::function<void(bool running)> SetStatusTimerRunning;
    std::function<void(const QString& text)> ShowStatusText;

    // The kind filter handed to the data-file windows (their other hand-over
    // values are startup's DialogReply, DialogParamN and DialogValueN).
    QString DataFileKindFilter;

    // Supplier configurations found at start-up (at most 20), set by their reader.
    struct SupplierConfig {
        QString menuText;
        QString fileName; // upper case
        QString exchangeName;
        QString databaseName; // the base its updates keep current
    };
    std::array<SupplierConfig, 20> SupplierConfigs;

    // Services of other windows, set by them; unset, they are not called.
    // The web-base naming dialog: takes a proposed name in DialogReply, gives
    // back the dated file name in DialogReply and its date text in DialogParam1.
    std::function<void()> NameAWebBase;
    // The active estimate reloads its environment values (after a directory change).
    std::function<void()> ReloadEstimateEnvironment;
    // Shows a dialog modally; tests replace it to drive the dialog.
    std::function<void(QDialog& dialog)> RunModal;
};

// The one instance; tests reset it with ResetGlobals.
Globals& G();
void ResetGlobals();

} // namespace database
