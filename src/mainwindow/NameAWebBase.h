// The naming dialog of an article base received from the web: its name and
// its month and year, written in the file name as "Name [MMYY].TRB".
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mainwindow {

// Takes the current file name in DialogReply. OK gives the new file name in
// DialogReply and the month and year in DialogParam1; Cancel leaves both.
class NameAWebBase : public QDialog {
    Q_OBJECT

public:
    explicit NameAWebBase(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // name
    QLabel* Label2 = nullptr; // month and year
    QLineEdit* Text1 = nullptr;
    QComboBox* Combo1 = nullptr; // month
    QComboBox* Combo2 = nullptr; // year
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void Form_Load();
    void OKButton_Click();
};

// Installs the dialog as the data-file chooser's web-base naming service.
void InstallWebBaseNaming(QWidget* owner);

} // namespace mainwindow
