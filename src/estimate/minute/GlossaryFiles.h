// Glossary files: whole copies of the buffer database GLBUFFER.TMP kept in the
// user settings folder under a name ending ".glo". One of them is the current
// glossary file (GlossaryFileName, its name without extension); switching to
// another replaces the whole buffer, kept meanwhile in GLBUFFER.OLD.
#pragma once

#include <QString>
#include <QStringList>

namespace minute {

// The glossary files listed: more are not shown.
constexpr int GlossaryFilesListed = 25;

// The names without extension of the .glo files of the settings folder, sorted,
// at most 25; `more` tells whether a 26th was met.
QStringList GlossaryFileNames(bool* more = nullptr);

// The path of glossary file `name` of the settings folder: the file whose name
// matches it without regard to case, else the name with ".glo".
QString GlossaryFilePath(const QString& name);

// Copies the buffer to `target`, a path in the settings folder ending ".glo"
// (the extension is added when missing). A name shorter than 5 characters is
// ignored; a folder other than the settings folder is refused with its message.
// On success GlossaryIsModified is false. `saved` receives the file's name
// without extension.
bool SaveGlossaryFileAs(const QString& target, QString* saved = nullptr);

// Saves the buffer to the current glossary file when an entry changed since
// it was saved or switched in; true when there was nothing to save.
bool SaveCurrentGlossaryFile();

// Makes glossary file `name` the buffer: the current file saved first, the
// user asked before unsaved entries of an unnamed glossary are lost, the file
// checked before it replaces anything, the old buffer kept in GLBUFFER.OLD and
// put back when the new one cannot be used. True when the file was switched in.
bool SwitchGlossaryFile(const QString& name);

// Asks for a glossary file and deletes it after the user's confirmation; the
// current glossary file deleted leaves no current file.
void DeleteGlossaryFile();

} // namespace minute
