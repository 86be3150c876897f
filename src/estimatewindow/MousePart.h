// The estimate window under the mouse: the sheets' pop-up menus, the minute's
// column widths kept after a resize, drops of articles and groups from the
// database windows, and the splitter bars beside the task tree.
#pragma once

#include "estimatewindow/EstimateSession.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class QFrame;
class QTreeWidget;
class QWidget;

namespace sheet {
class SheetView;
}

namespace startup {
class DragSourceWindow;
struct WindowDragSource;
} // namespace startup

namespace estimatewindow {

// The widgets the part works on. The tree widths are the window's (twips).
struct MouseControls {
    std::array<sheet::SheetView*, 3> views{};
    QTreeWidget* catalog = nullptr;
    QWidget* minutePanel = nullptr;     // SSPanel2, the minute sheet's panel
    std::array<QFrame*, 3> splitters{}; // Frame1 (view A), Frame3 (views M, N), Frame5 (view B)
    std::array<int*, 3> treeWidths{};   // TreeWidthTaskView, TreeWidthMinute, TreeWidthBordereau
};

class MousePart : public QObject {
public:
    // Pop-up tools of the main toolbar shown by the sheets.
    static const QString TaskPopUp;
    static const QString BordereauPopUp;
    static const QString MinutePopUp;
    static const QString EnvironmentPopUp;

    MousePart(EstimateSession& session, QWidget* frame, const MouseControls& controls);

    // --- mouse down and up (sheet index of F1Book1, button 1 left or 2 right, position in twips)
    void F1Book1_MouseDown(int index, int button, int x, int y);
    void F1Book1_MouseUp(int index, int button, int x, int y);
    bool MinuteHeadingPressed = false; // the last press on the minute sheet was on its column headings
    int MouseDownRow = 0;              // cell of the last left press on a keyed minute row
    int MouseDownCol = 0;

    // --- mouse move: the pointer each sheet shows where the mouse is (position in twips)
    void F1Book1_MouseMove(int index, int x, int y);

    // --- drags from the database windows (sheet index, position in twips)
    void F1Book1_DragOver(int index, int x, int y);
    void F1Book1_DragDrop(int index, int x, int y);
    // Hides a drop bar left by a drag that went away.
    void Timer10_Timer();
    QFrame* Frame7() const { return frame7_; }
    int DropTargetRow = 0;  // the row a drop acts on, 0 when none
    int DropAppendRow = 0;  // the blank minute row under a line that the drop first turns into a line
    int DragSourceCode = 0; // 1000 + slot of an article window, 10000 + slot of a group window
    QTimer Timer10;

    // --- splitters: a bar released at `x` twips from the window's left sets the tree's width
    void Splitter_Dropped(int splitter, int x);
    // Widths of the tree stored in the estimate workbook (bordereau sheet).
    static constexpr int TreeWidthTaskRow = 1, TreeWidthTaskCol = 21;
    static constexpr int TreeWidthBordereauRow = 1, TreeWidthBordereauCol = 22;
    static constexpr int TreeWidthMinuteRow = 2, TreeWidthMinuteCol = 23;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    sheet::SheetView* View(int index) const { return controls_.views[std::size_t(index)]; }
    QString ViewLetter() const;
    // Shows a pop-up tool with the sheet and the tree disabled, then lets events run.
    void ShowPopUp(const QString& id, sheet::SheetView* view);
    bool SelectPressed(int index, int x, int y);
    void EstimateSheet_RightDown(int x, int y);
    void MinuteSheet_RightDown(int x, int y);
    void MinuteSheet_LeftDown(int x, int y);
    void MinuteSheet_Released(int x, int y);
    void EnvironSheet_Released(int button, int x, int y);
    void StoreMinuteColumnWidths();
    // Drag-over targets: the row a drop would act on, 0 when refused.
    int EstimateTarget(int row) const;
    int MinuteTarget(int row, bool articles);
    bool MinuteRowTakesDrops(int row) const;
    void PlaceDropBar(int index, int row, bool narrow);
    void DropOnEstimateSheet(const startup::WindowDragSource& source, startup::DragSourceWindow& window);
    void DropOnMinuteSheet(const startup::WindowDragSource& source, startup::DragSourceWindow& window);
    void GiveDroppedLabel(int row);
    void PrepareAppend();
    // Runs `step` with the estimate windows disabled and OperationRunning set.
    void WhileBusy(const std::function<void()>& step);

    EstimateSession& session_;
    QWidget* frame_;
    MouseControls controls_;
    QFrame* frame7_ = nullptr;
    int draggedSplitter_ = -1;
};

} // namespace estimatewindow
