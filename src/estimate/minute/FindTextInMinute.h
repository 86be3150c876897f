// The dialog of the text search in the minutes: the text (or a search
// keyword), the fields searched and the search options.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace minute {

class FindTextInMinute : public QDialog {
    Q_OBJECT

public:
    // `textToFind`: the window's text of the last search; `options`: MinuteFindOptions.
    FindTextInMinute(const QString& textToFind, int options, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;
    std::array<QLabel*, 2> Label2{};
    std::array<QCheckBox*, 6> SSCheck1{}; // the fields: bits 1 .. 32
    std::array<QCheckBox*, 3> SSCheck2{}; // match case 64, whole words 128, all tasks 256
    std::array<QPushButton*, 2> Command1{};

    // 0 OK: DialogReply "OK", the text and options kept for TextToFind and Options; 1 Cancel: DialogReply empty.
    void Command1_Click(int index);
    QString TextToFind() const;
    int Options() const;
};

} // namespace minute
