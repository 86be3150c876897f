// The supplier order dialog: a copy of the grouped nomenclature in which the
// user changes quantities and picks the rows, written as the order file his
// format file describes, then handed to his ordering program.
#pragma once

#include "estimate/nomenclature/OrderFile.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace nomview {

// What the dialog reads of the estimate window.
struct OrderSource {
    sheet::Workbook& nomenclature; // its sheet 1 shows the nomenclature
    ColumnOfField columnOf;        // the sheet column of a minute field
    std::function<int(int col)> fieldOfColumn; // the minute field a sheet column shows, -1 none
};

class Commande : public QDialog {
public:
    Commande(OrderSource source, QWidget* parent = nullptr);
    ~Commande() override;

    sheet::SheetView* F1Book1; // the order sheet
    QGroupBox* SSFrame3;
    QComboBox* Combo1; // the order format file
    QGroupBox* SSFrame1;
    QComboBox* Combo2; // the ordering program
    QGroupBox* SSFrame2;
    QLineEdit* Text1; // the ordering program's arguments
    QGroupBox* SSFrame4;
    QLineEdit* Text2; // the order file
    QGroupBox* SSFrame5;
    QCheckBox* SSCheck2; // only rows with a reference
    QCheckBox* SSCheck3; // only rows from a database
    QPushButton* Command1; // write and start the ordering program
    QPushButton* Command2; // write only
    QPushButton* Command3; // close
    QTimer* Timer1;        // fills the dialog once

    // The order sheet from the nomenclature, the settings into the controls.
    void Timer1_Timer();
    // The nomenclature's rows and columns as the check boxes want them, only quantities open.
    void RefreshOrderSheet();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void ChooseOrderProgram();
    void ChooseOrderFormatFile();
    // Rows written by the last WriteOrderFile.
    int WriteOrderFile();

    // Escape, the close box and Command3: the typed settings kept, then closed.
    void reject() override;

private:
    void SetOrderDialogCaptions();
    void ShowPath(QComboBox* combo, const QString& path);
    void TakeTypedSettings();
    void SaveSettingsWhenChanged();
    std::vector<int> OrderedRows() const;
    void OneSelectionArea();

    OrderSource source_;
    std::unique_ptr<sheet::Workbook> book_;
    std::array<QString, 4> kept_; // the settings as the dialog found them
    bool filled_ = false;
};

} // namespace nomview
