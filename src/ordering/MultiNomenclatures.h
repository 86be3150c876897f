// The multi-estimate chooser: a folder tree, the estimate files of the highlighted folder,
// the list of files chosen for ordering and the lines to order; its launch shows the
// ordering window on that list, unless a chosen file is open in the program.
#pragma once

#include "ordering/OrderData.h"

#include <QDialog>

#include <array>

class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace ordering {

class MultiNomenclatures : public QDialog {
    Q_OBJECT

public:
    explicit MultiNomenclatures(OrderingContext context, QWidget* parent = nullptr);

    // Controls.
    QTreeView* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QListWidget* List1 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QRadioButton*, 3> Option1{};
    QPushButton* Command1 = nullptr; // add
    QPushButton* Command2 = nullptr; // remove
    QPushButton* Command3 = nullptr; // close
    QPushButton* Command4 = nullptr; // launch

    // The folder whose files File1 lists.
    QString FileFolder() const { return fileFolder_; }
    void ShowFolder(const QString& folder);
    // The chosen files, in the order of the list.
    QStringList ChosenFiles() const;

private:
    void SetChooserCaptions();
    void ClearChooserSelections();
    void Dir1_Change();
    void ListFiles();
    void File1_SelectionChange();
    void List1_SelectionChange();
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    // The first chosen file open in the program; empty when none is.
    QString FirstOpenFile() const;

    OrderingContext context_;
    QFileSystemModel* folders_ = nullptr;
    QString fileFolder_;
    QString pendingScroll_; // the start folder, until the tree has read it
};

// Shows the chooser modally.
void ShowMultiNomenclatures(const OrderingContext& context, QWidget* parent);

} // namespace ordering
