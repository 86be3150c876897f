// The glossary window: the list of the 999 entry codes with their titles, to
// choose the entry to insert (DialogParam3 "READ") or to write to ("WRITE"),
// and to delete entries. The chosen code goes to DialogParam4 in three digits.
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace minute {

// The orders of the glossary list: by code, or the entries with a title by description or by reference.
enum GlossarySortOrder : int { GlossaryByCode, GlossaryByDescription, GlossaryByReference };

class Glossary : public QDialog {
    Q_OBJECT

public:
    Glossary(const dao::Database& buffer, QWidget* parent = nullptr);

    QTableWidget* F1Book1 = nullptr;       // code, description, reference
    QLabel* Label2 = nullptr;              // the mode line
    QLineEdit* Text1 = nullptr;            // search in the sorted column
    std::array<QPushButton*, 3> Command{}; // 0 choose, 1 delete the entry, 2 cancel

    void FillGlossaryList();
    void Command_Click(int index);
    // A click on the heading of the code, description or reference column sorts the list by it.
    void F1Book1_HeadingClick(int column);
    void Text1_Change(const QString& text);

private:
    dao::Database buffer_;
    int CurrentCode() const;
};

} // namespace minute
