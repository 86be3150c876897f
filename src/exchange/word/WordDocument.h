// The estimate's text document: the word processor check, its storage in the
// estimate database (table WordTable, record 1), its work file in the
// temporary folder while the estimate is open, and the procedures that test,
// store, close and discard it.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>

namespace word {

class WordDocumentWindow;
struct WordDocumentState;

// The work file of a document, in the temporary folder: "<working copy's name>-VIRAZEVU.docx".
inline constexpr char WorkFileSuffix[] = "-VIRAZEVU.docx";
// A stored document counts from this many bytes.
inline constexpr qint64 StoredDocumentMinimum = 100;

// The program can use the word processor (checked once per run); false shows
// the message unless `quiet`.
bool IsWordVersionSupported(bool quiet);

// Opens WordTable on its index, made when missing, and seeks record 1, added
// when missing. `made` is true when the table or the record had to be made.
// The recordset stays on the record. Throws the engine's error.
dao::Recordset OpenWordRecord(const dao::Database& database, bool& made);

// The table and its record made when missing; the option letters read into
// the window's state ("TS" when none).
void PrepareWordTable(WordDocumentWindow& w);

// The estimate has a document: its work file, or a stored copy of 100 bytes or more.
bool HasEstimateWordDocument(WordDocumentWindow& w);

// The work file changed since this program last wrote or stored it: a later
// time and another content.
bool IsLinkedWordDocumentChanged(WordDocumentWindow& w);

// The work file, when there is one, stored into the estimate, which then needs a save.
void StoreEstimateWordDocument(WordDocumentWindow& w);

// The window's unload: the work file deleted (failures ignored).
void CloseEstimateWordDocument(WordDocumentWindow& w);

// The document discarded after the user agrees, and a new one made at once.
void RemoveEstimateWordDocument(WordDocumentWindow& w);

void ShowNoWordDocumentMessage();

// The work file's path for the window's estimate.
QString WorkFilePath(WordDocumentWindow& w);
// The office program holds the file: its lock file lies beside it.
bool IsOpenInOfficeProgram(const QString& path);
// Starts the word processor on `path` without waiting; a message when it cannot be.
void StartWordOn(const QString& path);
// Starts the word processor with `arguments`; false after the message when it cannot be.
bool StartWordWith(const QStringList& arguments);
// Remembers the work file's time and content as this program left them.
void RecordWorkFile(WordDocumentState& state);
// The office program holds the work file: says so (a refresh or a discard
// waits for the user to close it there); true when it does.
bool RefusedWhileOpenInOfficeProgram(WordDocumentWindow& w);

} // namespace word
