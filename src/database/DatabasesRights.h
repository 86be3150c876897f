// The rights window: the rights file of the current database directory shown
// as a sheet, one user per row from row 6, and written back on Save.
#pragma once

#include <QDialog>

class QPushButton;
class QTimer;

namespace sheet {
class SheetView;
}

namespace database {

class DatabasesRights : public QDialog {
    Q_OBJECT

public:
    explicit DatabasesRights(QWidget* parent = nullptr);

    // Rows of the users.
    static constexpr int FirstUserRow = 6;
    static constexpr int LastUserRow = 100;

    sheet::SheetView* F1Book1 = nullptr;
    QPushButton* Command1 = nullptr; // save
    QPushButton* Command2 = nullptr; // cancel
    QTimer* Timer1 = nullptr;

    void Form_Load();
    void Timer1_Timer();
    void F1Book1_KeyDown(int& keyCode, int& shift);
    void F1Book1_DblClick(int row, int col);
    void F1Book1_SelChange();
    void F1Book1_MouseMove(int button, int shift, int x, int y);
    void Command1_Click();
    void Command2_Click();

    bool RightsReadOnlyMode() const { return rightsReadOnlyMode_; }

protected:
    void done(int result) override;

private:
    QString RightsPath() const;
    void ToggleRight();

    bool rightsReadOnlyMode_ = false;
};

} // namespace database
