// The naming dialog of a column: one of the reserved standard names, or any other.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace columns {

class NameACol : public QDialog {
    Q_OBJECT

public:
    explicit NameACol(const QString& currentName, QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr;     // pick or type
    QPushButton* Command1 = nullptr; // accept
    QPushButton* Command2 = nullptr; // cancel

    // The name accepted, trimmed.
    QString ChosenName() const;
};

} // namespace columns
