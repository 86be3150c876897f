// The attachments of minute lines in the estimate window: the line's text,
// edited in the office program on a work file and stored back at the user's
// next action, and the removal of a line's text or workbook.
#pragma once

#include "estimate/minute/LineAttachmentCommands.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace minute {
class MinuteViewService;
}

namespace estimatewindow {

struct EstimateSession;

// What the part calls of the rest of the window.
struct LineAttachmentsHost {
    // The open task's node text in the tree.
    std::function<QString()> OpenTaskNodeText;
};

class LineAttachmentsPart : public minute::LineAttachmentCommands {
public:
    LineAttachmentsPart(EstimateSession& session, LineAttachmentsHost host);
    ~LineAttachmentsPart();

    // The current line's text opened in the office program (a new one from the template).
    void EditRowText() override;
    // The current line's text removed after a question; a workbook stays.
    void KillRowText() override;
    // The current line's calculation workbook opened in the workbook window, its
    // return cells written into the line: a new one when the line has none (create),
    // a beep then (edit).
    void CreateArrayInRow() override;
    void EditArrayInRow() override;
    // The current line's workbook removed after a question; a text stays.
    void KillArrayInRow() override;
    // A text being edited is stored into its line when its work file changed; it is
    // forgotten, its work file deleted, once the office program no longer holds it.
    void RecordAndCloseMinuteWord() override;
    // The work file of the text under edit deleted and the edit forgotten.
    void DeleteRowTextTempFile();

    // The text under edit: its work file (empty when none), the file's time and
    // content hash when last written or stored, the line's bookmark.
    QString RowTextDocumentPath;
    QDateTime RowTextFileStamp;
    QByteArray RowTextFileHash;
    QByteArray RowTextBookmark;

private:
    // The work file of a line's text: the working copy's name less its extension,
    // the slot in three digits, ".doc".
    QString RowTextWorkFile() const;
    // Writes the current line's text (or the template) to `path`; false, told, when it cannot.
    bool PrepareRowTextFile(const QString& path);
    // Removes the current line's text or workbook after the question `question`/`title`.
    void KillAttachment(bool document, int question, int title);
    void OpenArray(bool create);
    // Shows the work file's workbook for the current line, stores it back and writes
    // the returned values; `load`: the work file holds the line's workbook.
    void OpenLineWorkbook(bool load);
    // The minute recordset put on the line of the active row; else a beep, the position kept.
    bool SeekCurrentLine();
    // The line number of the minute sheet's current row.
    int CurrentSheetLineNumber() const;
    minute::MinuteViewService& MinuteView() const;

    EstimateSession& session_;
    LineAttachmentsHost host_;
};

} // namespace estimatewindow
