// The About box: the product's name and version, and the links to the
// product's and the maker's sites and to the maker's support.
#pragma once

#include <QDialog>

#include <array>

class QLabel;

namespace mainwindow {

class About : public QDialog {
    Q_OBJECT

public:
    explicit About(QWidget* owner);

    // Controls.
    QLabel* Label1 = nullptr; // grey: the rights
    QLabel* Label2 = nullptr; // blue: the product's name
    QLabel* Label3 = nullptr; // blue: its version
    QLabel* Label4 = nullptr; // blue: the settings' version
    QLabel* Label5 = nullptr; // hidden
    // The product's site, the maker's site, its former site, the support's two mail addresses.
    std::array<QLabel*, 5> LinkLabel{};
    QLabel* Strip = nullptr; // a click closes the box

    void Form_Load();
    void LinkLabel_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The running program's name and version as the About box shows them.
QString AboutVersionText();

} // namespace mainwindow
