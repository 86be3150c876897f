// The dialog that shows a workbook listing groups to insert, lets the user map
// its columns through a heading row and the field chooser, and converts the
// selected rows to the transfer file; and the group window's tools that import
// such a frame as marks of the list, or a workbook as a group's composition.
#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class QListWidget;
class QPushButton;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace groups {

class ListGroupMatrix;

class GetXLGroups : public QDialog {
    Q_OBJECT

public:
    // Reads the workbook at `path`; Loaded() says whether it could be read.
    explicit GetXLGroups(const QString& path, QWidget* parent = nullptr);
    ~GetXLGroups() override;

    std::unique_ptr<sheet::Workbook> Book;
    sheet::SheetView* F1Book1 = nullptr;
    QPushButton* Command1 = nullptr; // convert
    QPushButton* Command2 = nullptr; // close
    QPushButton* Command3 = nullptr; // field chooser

    bool Loaded() const { return loaded_; }
    // The current sheet gets its mapping row (once per sheet).
    void PrepareImportSheet();
    // Writes the mapping label `label` in row 1 of `col`, emptied wherever else it stood.
    void ChooseField(int col, const QString& label);
    void ShowFieldChooser();
    // The selected whole rows to the transfer file; the dialog closes once written.
    void Convert();

private:
    void SelectionMoved();
    std::vector<bool> prepared_;
    int shownSheet_ = 1;
    bool loaded_ = false;
};

// The field chooser: the frame's 29 labels.
class GroupsList : public QDialog {
    Q_OBJECT

public:
    explicit GroupsList(QWidget* parent = nullptr);
    QListWidget* List1 = nullptr;
    QString Chosen() const;
};

// The tool "ID_ImportXLFrame": asks for the workbook, shows the dialog, marks the groups found.
void RunFrameImport(ListGroupMatrix& window);
// Marks the groups that the transfer file names with their quantities; false when none was found.
bool ImportGroupsFromTransferFile(ListGroupMatrix& window);
// The tool "ID_ImportExcel": a workbook into the current group, as its rows (Yes) or its calculation (No).
void RunSheetImport(ListGroupMatrix& window);

} // namespace groups
