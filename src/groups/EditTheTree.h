// The families editor: one family a row, its code and its name. On a group
// base saving replaces the base's families by the rows of the table; on an
// article base the editor also chooses the article field the codes refer to
// and may drop the base's tree.
#pragma once

#include "groups/GroupBase.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QTableWidget;

namespace database {
struct ArticleFamilies;
}
namespace transfer {
struct ArticleFamiliesEdit;
}

namespace groups {

class EditTheTree : public QDialog {
    Q_OBJECT

public:
    // A group base's families.
    EditTheTree(const std::vector<Family>& families, QWidget* owner);
    // An article base's families and its stored tree field (-1: none stored).
    EditTheTree(const std::vector<Family>& families, int treeField, QWidget* owner);

    QTableWidget* Sheet = nullptr;
    QButtonGroup* Option1 = nullptr; // article base: the tree field, by stored value
    // The rows with a code or a name, trimmed, in table order.
    std::vector<Family> Families() const;
    // Article base: the chosen tree field; whether the user asked to drop the tree.
    int TreeField() const;
    bool TreeDeleteAsked() const { return deleteAsked_; }

    // The table as a workbook (headings in rows 1 and 2, families from row 3)
    // opened in the spreadsheet program; a workbook of that layout read back
    // into the table. Nothing is saved before the user saves.
    void Command1_Click();
    void Command2_Click();

private:
    void BuildSheet(const std::vector<Family>& families);
    void AddRow();
    void AskToDeleteTree();
    void ShowOptionHeading(int treeField);

    bool deleteAsked_ = false;
};

// The article window's families editor (the transfer hook).
transfer::ArticleFamiliesEdit EditArticleFamilies(const database::ArticleFamilies& current, QWidget* owner);

} // namespace groups
