// The minute view's commands of the main window (menus and tools of view M).
#pragma once

#include <QString>

namespace minute {

// The items of the minute's Data menu that write lines out to the bases.
enum MinuteDataItem : qint16 { RecordArticlesItem = 3, WriteBackArticlesItem = 4, RecordGroupItem = 10 };

// The estimate window implements it; the main window's dispatcher reaches it
// through the active window. The defaults do nothing.
class MinuteCommands {
public:
    virtual ~MinuteCommands() = default;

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
    // The column definer of the minute (DialogParam1 empty) or the nomenclature ("NOMS").
    virtual void ShowMinutePresentationDialog() {}
    // Raises or lowers the group level of the selected minute lines.
    virtual void ChangeMinuteGroupLevel(bool /*increment*/) {}
    // An item of the minute's Edit menu, after the undo point.
    virtual void MMnuEditItem_Click(qint16 /*index*/) {}
    // Selects the block of minute lines around the active row.
    virtual void SelectAllMinute() {}
    // One minute cell copied, and its value pasted into the current cell as if typed.
    virtual void CopyOneCell() {}
    virtual void PasteOneCell() {}
    // The task's bordereau wording (description, unit, quantity 1) written into the current minute line.
    virtual void TransferLineFromBordToMin() {}
    // The selected whole lines refreshed from the article bases they came from.
    virtual void RefreshSelectedLines() {}
    // The selected lines looked up in the bases their base prefixes name.
    virtual void ReplaceSelectedLinesFromBases(bool /*importRun*/, bool /*importRunToUpdate*/) {}
    // An item of the minute's Data menu (MinuteDataItem) writing lines out to the bases.
    virtual void MMnuDataItem_Click(qint16 /*index*/) {}
    // A CAD parts list (.n2) inserted at the active minute line, one line per part.
    virtual void ImportSchemelectPartsList() {}
    // Workbook rows imported into the minute through the rows import window.
    virtual void StartExcelArticlesImport() {}
    // The estimate's hat minute: from views A, B and E the switch to it, from the
    // minute view the open minute closed and the hat minute opened in its place.
    virtual void OpenHat() {}
    // The minute's File menu: 4 saves, 5 saves under another name, 8 prints the minute's rows.
    virtual void MMnuFileItem_Click(qint16 /*index*/) {}
    // Items of the minute's Calc menu.
    virtual void MMnuCalcItem_Click(qint16 /*index*/) {}
    // Items of the minute's parameters menu.
    virtual void MMnuVentilItem_Click(qint16 /*index*/) {}
    // Items of the minute's Screen menu.
    virtual void MmnuScreenItem_Click(qint16 /*index*/) {}
    // The minute shown with the details of its groups folded away, or unfolded.
    virtual void ShowTheRowsGrouped(bool /*grouped*/) {}
    // The minute shows the bordereau's first line of its task in full (DisplayFullBord).
    virtual void ShowFullBordereauLine(bool /*full*/) {}
    // The minute hides its lines without quantity (HideNonQtyRows).
    virtual void HideLinesWithoutQuantity(bool /*hide*/) {}
    // The selling prices of the minute lines written into their forced prices (dialog and questions its own).
    virtual void FixForcedPricesInMinutes() {}
    // The progress percentage of the minute lines of a progress statement (asked, then set).
    virtual void SetProgressPercentage() {}
    // The minute's database access: the base of the current line, or the chooser.
    virtual void CallTheArticleBase() {}
    // Find Source: the current line's configurator restarted on its block, or its article or group shown.
    virtual void FindTheCurrentArticle() {}
    // The font tools of the minute: 1 set, 0 clear, other values leave.
    virtual void MinuteSetFont(qint16 /*italic*/, qint16 /*bold*/, qint16 /*underline*/) {}
    // The grid switch of the minute and nomenclature views: -1 shows, 0 hides.
    virtual void MinShowGridLines(qint16 /*show*/) {}
};

} // namespace minute
