// The service order form: the form workbook of the user settings folder shown
// as a protected sheet, filled in, saved back and printed.
#pragma once

#include <QDialog>

class QPushButton;
class QTimer;
class QWidget;

namespace sheet {
class SheetView;
}

namespace scribe {

class ScribeOrder : public QDialog {
    Q_OBJECT

public:
    explicit ScribeOrder(QWidget* parent = nullptr);

    // The form's rows, columns and first entry cell.
    static constexpr int FormRows = 55;
    static constexpr int FormCols = 4;
    static constexpr int FirstEntryRow = 15;
    static constexpr int FirstEntryCol = 2;

    // The form in the user settings folder (the name found there whatever its case).
    static QString FormPath();

    sheet::SheetView* F1Book1 = nullptr; // hidden until the form is loaded
    QWidget* SSPanel1 = nullptr;
    QPushButton* Command1 = nullptr; // print
    QPushButton* Command2 = nullptr; // close
    QTimer* Timer1 = nullptr;

    void Form_Load();
    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();
    void F1Book1_StartEdit();
    void F1Book1_EndEdit();
    void F1Book1_MouseMove(int x, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void PreparePageSetup();
};

} // namespace scribe
