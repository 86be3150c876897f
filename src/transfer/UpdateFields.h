// The chooser of the user columns that the update from the bases fills from
// the extended fields of the same name: one box per user column of the active
// estimate, the choice kept as "X" in three 40-character parts of its owner
// (the minute's line refresh, or the update dialog of the whole estimate).
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace transfer {

// Characters in each part of a choice mask.
inline constexpr int MaskPartLength = 40;
// The box of the update dialogs that fills user columns from the extended fields.
inline constexpr int UserColumnsBox = 8;

class UpdateFields : public QDialog {
public:
    UpdateFields(QString& oneToForty, QString& fortyOneToEighty, QString& eightyOneToEnd, QWidget* parent = nullptr);

    static constexpr int FirstColumn = 36;
    static constexpr int LastColumn = 95;

    QLabel* Label1 = nullptr;
    std::array<QCheckBox*, LastColumn + 1> Check1{}; // boxes 36..95
    QPushButton* Command1 = nullptr;                 // OK
    QPushButton* Command2 = nullptr;                 // Cancel

    void Command1_Click();

private:
    QString& one_;
    QString& two_;
    QString& three_;
};

} // namespace transfer
