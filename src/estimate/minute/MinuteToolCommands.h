// The minute's tools among the main window's commands: copies into lines, the
// lines' bases, the parts lists and the display switches of view M.
#pragma once

#include <QtGlobal>

namespace minute {

// The items of the minute's Data menu that write lines out to the bases.
enum MinuteDataItem : qint16 { RecordArticlesItem = 3, WriteBackArticlesItem = 4, RecordGroupItem = 10 };

// The estimate window's minute tools answer it; the defaults do nothing.
class MinuteToolCommands {
public:
    virtual ~MinuteToolCommands() = default;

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
    // The minute shown with the details of its groups folded away, or unfolded.
    virtual void ShowTheRowsGrouped(bool /*grouped*/) {}
    // The minute shows the bordereau's first line of its task in full (DisplayFullBord).
    virtual void ShowFullBordereauLine(bool /*full*/) {}
    // The minute hides its lines without quantity (HideNonQtyRows).
    virtual void HideLinesWithoutQuantity(bool /*hide*/) {}
    // The minute's database access: the base of the current line, or the chooser.
    virtual void CallTheArticleBase() {}
    // Find Source: the current line's configurator restarted on its block, or its article or group shown.
    virtual void FindTheCurrentArticle() {}
    // The minute's statistics, its text search and the next line breaking a checked rule.
    virtual void ShowMinuteStatistics() {}
    virtual void FindTextInMinutesItem() {}
    virtual void FindNextMinuteAnomaly() {}
};

} // namespace minute
