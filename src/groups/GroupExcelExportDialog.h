// The dialog that exports the groups of a group window's list to a workbook:
// all groups the list shows or only the marked ones, in the groups form or the
// article form; the workbook is written to the temporary folder and opened.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace groups {

class ListGroupMatrix;

class ExportGroupsXL : public QDialog {
    Q_OBJECT

public:
    explicit ExportGroupsXL(ListGroupMatrix& window);

    QLabel* Label2 = nullptr;
    QRadioButton* AllGroups = nullptr;    // Option1(1)
    QRadioButton* MarkedGroups = nullptr; // Option1(2)
    QCheckBox* Check1 = nullptr;          // the article form
    QPushButton* Command2 = nullptr;      // export
    QPushButton* Command1 = nullptr;      // close
    QProgressBar* ProgressBar1 = nullptr;

    // Writes the workbook and opens it; the dialog closes once it was written.
    void ExportGroupsToWorkbook();
    bool Running() const { return running_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void LockExportDialog(bool locked);

    ListGroupMatrix& window_;
    bool running_ = false;
};

// The tool "ID_WholeExport" of the group window.
void RunWholeExport(ListGroupMatrix& window);
// The shown group's workbook file in TempFolder.
QString ShownGroupExportFile();
// The tool "ID_ExportExcel": a copy of the shown group (its workbook, or its
// rows) written to a workbook and opened.
void RunShownGroupExport(ListGroupMatrix& window);

} // namespace groups
