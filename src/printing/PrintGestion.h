// Prints the management record of the quotation that the quotation-management window shows:
// the page of the tab shown, or the quotation page with the outcome, the revisions or both.
// Refuses to close while it prints.
#pragma once

#include <QDialog>

#include <array>
#include <vector>

class QPrinter;
class QPushButton;
class QRadioButton;

namespace management {
class GestionWindow;
}

namespace reports {

struct GestionPage;

class PrintGestion : public QDialog {
    Q_OBJECT

public:
    explicit PrintGestion(management::GestionWindow& form, QWidget* parent = nullptr);

    // 0 the tab shown, 1 quotation and outcome, 2 quotation and revisions, 3 all pages.
    std::array<QRadioButton*, 4> Options{};
    QPushButton* Command1 = nullptr; // OK: print
    QPushButton* Command2 = nullptr; // close

    void Command1_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int ChosenOption() const;
    void SetChoiceEnabled(bool enabled);
    void Print(const std::vector<GestionPage>& pages, QPrinter& printer, int copies);

    management::GestionWindow& form_;
};

// Shows PrintGestion for `form`, centred on the screen, modally.
void ShowPrintGestion(management::GestionWindow& form, QWidget* parent = nullptr);

} // namespace reports
