// The estimate variables dialog: the 100 variables of the active estimate,
// name and value on rows 2 to 101, checked as a whole before any is stored.
#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace environment {

class GlobalEnvir : public QDialog {
    Q_OBJECT

public:
    // `slot`: the estimate whose table is edited; `changed` runs after a
    // validation that changed the table (the estimate's refresh).
    GlobalEnvir(int slot, std::function<void()> changed, QWidget* parent = nullptr);
    ~GlobalEnvir() override;

    sheet::SheetView* F1Book1 = nullptr;
    QPushButton* Command1[2] = {}; // validate, cancel

    void Form_Load();
    void Timer1_Timer();
    void Command1_Click(int index);

private:
    sheet::Workbook* book_ = nullptr;
    int slot_ = 0;
    std::function<void()> changed_;
};

} // namespace environment
