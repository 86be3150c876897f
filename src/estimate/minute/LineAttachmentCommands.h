// The commands of view M on the text and the calculation workbook a minute line carries.
#pragma once

namespace minute {

// The estimate window's line attachments answer it; the defaults do nothing.
class LineAttachmentCommands {
public:
    virtual ~LineAttachmentCommands() = default;

    // Saves and closes the Word document open on a minute line, when one is.
    virtual void RecordAndCloseMinuteWord() {}
    // The current line's text opened for editing; removed after a question.
    virtual void EditRowText() {}
    virtual void KillRowText() {}
    // The current line's calculation workbook opened in the workbook window (a new one on create).
    virtual void CreateArrayInRow() {}
    virtual void EditArrayInRow() {}
    // The current line's calculation workbook removed after a question.
    virtual void KillArrayInRow() {}
};

} // namespace minute
