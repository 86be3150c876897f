// The data-file creator: the user names a new article or group base in one of
// the database directories, and it is created there.
//
// In (database::G()): DialogParam6 the mode ("ART", "LOCKEDART", "CON", else a
// group base); DialogParam11 "CHECKBOX" (with "LOCKEDART"): the two check
// boxes, an article base; DialogParam4 "PICKVALUES" with DialogParam3 (the
// proposed name) and DialogValue5 (the proposed directory). Out: DialogParam6
// the file name with its extension (empty when nothing was created),
// DialogValue10 its directory (0 on Cancel), DialogParam11 "HITDATABASE".
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace database {

class CreateDataFile : public QDialog {
    Q_OBJECT

public:
    explicit CreateDataFile(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;    // file name
    QLineEdit* Text1 = nullptr;  // file name box
    QLineEdit* Text2 = nullptr;  // the directory, read-only
    QPushButton* Command3 = nullptr; // Directories
    QLabel* Label2 = nullptr;    // kind
    QComboBox* Combo1 = nullptr; // kind list
    QCheckBox* Check1 = nullptr; // open the new base ("HITDATABASE")
    QCheckBox* Check2 = nullptr; // reference matching
    QPushButton* Command1 = nullptr; // Create
    QPushButton* Command2 = nullptr; // Cancel

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

private:
    void ShowDirectory();
    bool articleBase_ = false;
    bool withCheckBoxes_ = false;
};

} // namespace database
