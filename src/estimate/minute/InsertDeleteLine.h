// The small dialog that asks how many minute lines to insert, delete or fill.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace minute {

class InsertDeleteLine : public QDialog {
    Q_OBJECT

public:
    // `caption`: text 3616 insert, 2152 delete, 5697 fill down.
    explicit InsertDeleteLine(const QString& caption, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* TextBox = nullptr;
    std::array<QPushButton*, 2> Button{}; // 0 OK (default), 1 cancel

    // Sets InsertDeleteLineCount: the typed number for button 0, 0 for button 1.
    void Button_Click(int index);
};

} // namespace minute
