// The base information window: the descriptive header of a base (its table
// Header) shown read-only, labels in column A and values in column B.
#pragma once

#include <QDialog>

class QPushButton;
class QTimer;

namespace sheet {
class SheetView;
}

namespace database {

class Informations : public QDialog {
    Q_OBJECT

public:
    // `fileName`: the base in the current database directory.
    explicit Informations(const QString& fileName, QWidget* parent = nullptr);

    sheet::SheetView* F1Book1 = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QTimer* Timer1 = nullptr;

    void Form_Load();
    void Timer1_Timer() { ShowBaseInformation(); }
    void Command1_Click();
    void ShowBaseInformation();

private:
    QString fileName_;
};

} // namespace database
