// An estimate is declared in quotation management while its own management record names a
// management base. Testing, clearing and withdrawing that declaration.
#pragma once

namespace dao {
class Database;
}

namespace management {

class ManagedEstimate;

// The estimate's record names a base (QUO-Database not blank); false when it cannot be read.
bool IsDeclaredInManagement(const dao::Database& estimate);
// Empties the estimate's management record and versions (a missing table is passed over)
// and lets the estimate be recorded again.
void ClearManagementRecords(ManagedEstimate& estimate);
// The management record, versions and values of an estimate's database go (a file that no
// longer carries its quotation); failures are passed over.
void DropManagementRecord(const dao::Database& estimate);
// Asks, then clears the management record of a declared estimate; an estimate that is not
// declared gets a warning. The estimate is marked changed once it is found declared.
void RemoveManagementDeclaration(ManagedEstimate& estimate);

} // namespace management
