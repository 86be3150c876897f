// The glossary window: the list of the 999 entry codes with their titles, to
// choose the entry to insert (DialogParam3 "READ") or to write to ("WRITE"),
// and to delete entries; and the glossary files to save, switch to or delete.
// The chosen code goes to DialogParam4 in three digits. The entries are those
// of the program's buffer database.
#pragma once

#include <QDialog>

#include <array>

class QComboBox;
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
    explicit Glossary(QWidget* parent = nullptr);

    QTableWidget* F1Book1 = nullptr;       // code, description, reference
    QLabel* Label1 = nullptr;              // label of the file list
    QComboBox* Combo1 = nullptr;           // the glossary files; its text is the current one
    QLabel* Label2 = nullptr;              // the mode line
    QPushButton* Command1 = nullptr;       // save the glossary under a new file name
    QPushButton* Command2 = nullptr;       // delete a glossary file
    QLineEdit* Text1 = nullptr;            // search in the sorted column
    std::array<QPushButton*, 3> Command{}; // 0 choose, 1 delete the entry, 2 cancel

    void FillGlossaryList();
    void Command_Click(int index);
    // A click on the heading of the code, description or reference column sorts the list by it.
    void F1Book1_HeadingClick(int column);
    void Text1_Change(const QString& text);
    // The file picked in the list becomes the glossary.
    void Combo1_Click(int index);
    void Command1_Click();
    void Command2_Click();

private:
    int CurrentCode() const;
    // Lists the glossary files, the current one shown; `tellMore`: says when some are not listed.
    void FillGlossaryFileList(bool tellMore);
};

// Shows the glossary to choose the entry to write to (`writing`) or to read; the chosen
// code, or 0 when the user chose none.
int AskGlossaryCode(QWidget* parent, bool writing);

} // namespace minute
