// The coefficient transfer dialog: the tasks as an outline of the bill; the
// chosen task and its whole branch receive the five coefficients typed in the
// bordereau coefficients dialog.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace startup {
class EstimateWindowBase;
}

namespace bordereau {

class KBordereau;

class TransferCoeffs : public QDialog {
    Q_OBJECT

public:
    // `source`: the coefficient dialog whose sheet gives the coefficients.
    TransferCoeffs(startup::EstimateWindowBase& window, const KBordereau& source, QWidget* parent = nullptr);

    QTreeWidget* Outline1 = nullptr; // one item per task; its data holds the task's screen position
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr; // transfer
    QPushButton* Command2 = nullptr; // close

    void Form_Load();
    // Writes the coefficients into the selected task and its branch; a selection that no longer
    // matches the tasks closes the dialog after its message.
    void Command1_Click();
    void Outline1_Expand(QTreeWidgetItem* item);
    void Outline1_Collapse(QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WriteBranch(const QString& key);

    startup::EstimateWindowBase& window_;
    const KBordereau& source_;
};

} // namespace bordereau
