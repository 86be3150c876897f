// The window that shows and edits a group's calculation workbook, and the
// group window's tools that create, remove and open it. In edit mode the
// workbook goes back into the group; in browse mode it is kept in the group's
// cache file while the group is marked for insertion.
#pragma once

#include <QDialog>

#include <memory>

class QAction;
class QToolBar;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace groups {

class ListGroupMatrix;

class GroupWorkbookWindow : public QDialog {
    Q_OBJECT

public:
    GroupWorkbookWindow(ListGroupMatrix& window, int groupIndex, const QString& groupName, bool marked);
    ~GroupWorkbookWindow() override;

    std::unique_ptr<sheet::Workbook> Book;
    sheet::SheetView* F1BookGROUP = nullptr;
    QToolBar* Editing = nullptr;
    QAction* ID_Save = nullptr;
    QAction* ID_UnitQtyShown = nullptr;

    bool Loaded() const { return loaded_; }
    bool Changed() const { return changed_; }
    // Stores the workbook: into the group in edit mode, else into its cache
    // file (or deletes that file when the group is not marked). False, told, on failure.
    bool RecordTheSpreadsheet();
    // Lays out the result area Z1:AA7 of the calculation sheet.
    void WriteGroupCalcResultArea();

protected:
    void done(int result) override;

private:
    ListGroupMatrix& window_;
    int index_;
    bool marked_;
    bool loaded_ = false;
    bool changed_ = false;
};

// The tools "ID_CreateCalcul", "ID_KillCalcul" and "ID_CalcEditor"; false for another tool.
bool RunGroupCalcTool(ListGroupMatrix& window, const QString& id);
// Whether the current group of the window keeps a workbook.
bool CurrentGroupHoldsCalc(ListGroupMatrix& window);

} // namespace groups
