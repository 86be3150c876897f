// The families editor of a group base: one family a row, its code and its
// name; saving replaces the base's families by the rows of the table.
#pragma once

#include "groups/GroupBase.h"

#include <QDialog>

#include <vector>

class QTableWidget;

namespace groups {

class EditTheTree : public QDialog {
    Q_OBJECT

public:
    EditTheTree(const std::vector<Family>& families, QWidget* owner);

    QTableWidget* Sheet = nullptr;
    // The rows with a code or a name, trimmed, in table order.
    std::vector<Family> Families() const;

private:
    void AddRow();
};

} // namespace groups
