// What the estimate window's frame answers itself: its controls and their
// placing, the view switching, the tree's fill and the window's close. A part
// reaches it through a reference handed at construction or
// `Window->Find<WindowFrame>()`; what another part answers is reached through
// that part's interface, never through the frame.
#pragma once

#include "estimatefile/EnvironSheets.h"

class QComboBox;
class QLabel;
class QString;
class QTreeWidget;
class QWidget;

namespace sheet {
class Workbook;
}

namespace estimatewindow {

class WindowFrame {
public:
    virtual ~WindowFrame() = default;

    // --- controls
    virtual QTreeWidget* Catalog() const = 0;
    // The note box of the tree; the status band of view B.
    virtual QLabel* MText2() const = 0;
    virtual QLabel* Frame10() const = 0;
    // The time units and currencies of the labour page, the master currency of the currency page.
    virtual QComboBox* Combo1() const = 0;
    // The task sheet and bordereau's workbook; the environment's.
    virtual sheet::Workbook& EstimateBook() const = 0;
    virtual sheet::Workbook& EnvironWorkbook() = 0;

    // --- placing and view switching
    virtual int TwipsX(int pixels) const = 0;
    virtual void Place(QWidget* widget, int left, int top, int width, int height) = 0;
    virtual void SetWindowBusy(bool busy) = 0;
    virtual bool SwitchingViews() const = 0;
    // The sheet's multi-line entry: on only while the selection is one cell of a text column
    // of the minute sheet (index 2); every selection change of a sheet first switches it off.
    virtual void SetTextEntryForSelection(int index) = 0;
    // The main window and this one above all others for a second, then the focus back to the view.
    virtual void GiveFocusToOtherWindow() = 0;

    // --- the tree and the close
    virtual void FillTreeOrFail(bool annotated) = 0;
    virtual void CloseBecauseOf(const QString& message, int style, const QString& title) = 0;

    // --- the File commands and the save
    // The File commands: close with the save question, save (true when saved), save under another name.
    virtual void CloseByFileCommand() = 0;
    virtual bool SaveByFileCommand() = 0;
    virtual void SaveAsByFileCommand() = 0;
    // The environment workbook as the save stores it, written back to its working file first.
    virtual estimatefile::EnvironStoreWindow EnvironStore() = 0;
    // The save offered when the last one is some time old; true when the offered save failed.
    virtual bool CancelCheckRecord15mn() = 0;
    // Records the estimate into the quotation management when it is set to be recorded
    // automatically after a recalculation.
    virtual void RecordToManagementIfAutomatic() = 0;

    // --- the workbooks
    // The environment sheet's selection change: the selection kept in the shape its
    // page allows, the check and list boxes of free pages named, then the cell box.
    virtual void EnvironSheet_SelChange() = 0;
    // The VAT and free rows under the bordereau's grand total.
    virtual bool CheckTVAAndEuro() = 0;
    virtual void ImplanteTVAAndEuro(bool justForData) = 0;
    // The level styles and the tree widths read from the bordereau's samples and cells, and
    // whether its row heights were set by hand.
    virtual void ReadLevelFontsFromSheet() = 0;

    // --- timers and keys
    // A task label was stored: the parents' captions are rewritten soon (AsianTimer).
    virtual void StartAsianTimer() = 0;
    // A key down on the minute sheet: Windows key code and shift bits; a key code set to 0 is consumed.
    virtual void MinuteSheetKeyDown(int& keyCode, int& shift) = 0;
};

} // namespace estimatewindow
