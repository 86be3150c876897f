// Bringing an older estimate file up to date when it is opened: the
// quotation-management tables and the fields of the task table WordProc.
#pragma once

#include "platform/dao/Dao.h"

#include <functional>

namespace estimatefile {

// Creates the management tables the open estimate lacks (then `setNeedToSave`
// runs, when set) and adds the fields of ManagementQuotationTable it lacks,
// compared by name. Errors are ignored.
void RepairManagementTables(const dao::Database& database, const std::function<void()>& setNeedToSave = {});

// Adds the task fields an older file lacks (WPRIsAnOption, WPRPVFromMinute,
// TheTaskOwner and TheAlternateQty1..5, compared by name, each at its place
// in the current field order) and deletes fields beyond the current ones
// whose names the current schema does not have (then `needToSave` is set).
// Returns true (failed) when a field cannot be added: the user has been
// warned and the database is closed.
bool RepairTaskTableFields(dao::Database& database, bool& needToSave);

} // namespace estimatefile
