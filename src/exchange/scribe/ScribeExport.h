// The scribe export: the leaf tasks of an estimate written to a tab-separated
// text file, then the scribe program started on a configuration file the user
// picks.
#pragma once

#include <QString>

namespace dao {
class Database;
class Recordset;
} // namespace dao

namespace tasks {
class TaskTree;
}

namespace scribe {

// The scribe commands of the main window; the estimate window implements them,
// the defaults do nothing.
class ScribeCommands {
public:
    virtual ~ScribeCommands() = default;
    virtual void ScribeExternal() {}
};

// What the export reads of the estimate window.
class ScribeWindow {
public:
    virtual ~ScribeWindow() = default;
    // GlobalPVIsWrong: the selling prices wait for a global recalculation.
    virtual bool ScribePricesWrong() const = 0;
    // The open estimate database (its text options) and its task records.
    virtual const dao::Database& ScribeEstimate() const = 0;
    virtual dao::Recordset& ScribeTaskRecords() = 0;
    virtual const tasks::TaskTree& ScribeTaskTree() const = 0;
    // The estimate's file as the user knows it.
    virtual QString ScribeEstimateFileName() const = 0;
    // The configuration file chosen last in this window; empty before the first.
    virtual QString& LastScribeConfiguration() = 0;
};

// The whole command: the checks, the export file (the leaf tasks in screen order up to the
// first buffer copy), the configuration file chosen, the scribe program started on it.
void ScribeExternal(ScribeWindow& window);

} // namespace scribe
