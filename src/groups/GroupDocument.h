// The Word document of a group: kept whole in the group's WinWord field,
// edited on a private copy in the temporary folder opened with the desktop's
// program, and stored back when the copy changed (its time or its content).
#pragma once

#include <QString>

namespace groups {

class ListGroupMatrix;

// TempFolder + the base's file name less its last three characters + the key
// + "dot" (Walls.GRP, group 42: Walls.42.dot).
QString GroupDocumentFile(const QString& basePath, int index);

// The tool "ID_Word": stores back a document edited before, then opens the
// current group's document (a copy of the program's template when it has none).
void EditGroupWordDocument(ListGroupMatrix& window);
// Whether the open copy changed since it was opened or last stored.
bool CheckGroupWordDocumentChanged(ListGroupMatrix& window);
// In edit mode, stores a changed copy into its group; the empty text, else the failure's.
QString StoreGroupWordDocument(ListGroupMatrix& window);
// In edit mode: the copy is deleted and forgotten (store it first).
void CloseGroupWordDocument(ListGroupMatrix& window);
// The tool "ID_KillWord": the current group's document removed.
void KillGroupWordDocument(ListGroupMatrix& window);
// Whether the current group keeps a document (100 bytes or more).
bool CurrentGroupHoldsDocument(ListGroupMatrix& window);

} // namespace groups
