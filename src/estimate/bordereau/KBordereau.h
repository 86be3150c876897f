// The bordereau coefficients dialog: the five coefficients of the current
// task (or of the whole estimate) shown in a small sheet, checked, applied,
// and handed to the transfer dialog.
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QPushButton;

namespace sheet {
class SheetView;
}
namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

class KBordereau : public QDialog {
    Q_OBJECT

public:
    // The buttons of Command1, by index.
    enum Button { Apply = 0, Close = 1, CopyBlock = 2, PasteBlock = 3, Transfer = 4 };

    // Over the coefficients of the task under the window's task recordset.
    explicit KBordereau(startup::EstimateWindowBase& window, QWidget* parent = nullptr);

    sheet::SheetView* F1Book1 = nullptr;
    std::array<QPushButton*, 5> Command1{};

    void Form_Load();
    void Command1_Click(int index);
    // The check of the apply and transfer buttons: false (after its message, the faulty cell
    // selected) at the first value out of 0.01 to 10, text too long or unreadable value.
    bool CheckCoefficients();
    // Coefficient n (1 to 5) as typed in the sheet.
    double CoeffValue(int n) const;
    QString CoeffText(int n) const;

    void F1Book1_DblClick();
    void F1Book1_StartEdit();
    void F1Book1_EndEdit();
    void F1Book1_KeyDown(int& keyCode, int& shift);
    void F1Book1_KeyPress(int& keyAscii);
    void F1Book1_MouseMove(int x, int y);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyCoefficients();
    void CopyOrPasteBlock(bool paste);

    startup::EstimateWindowBase& window_;
};

// The estimate window's Command2_Click: the dialog over the current task, or over the
// root task in whole-estimate mode; a parent task is refused with a message.
void ShowBordereauCoefficients(startup::EstimateWindowBase& window);

} // namespace bordereau
