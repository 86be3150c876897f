// The price-breakdown options dialog: which supply and labour kinds go into each of the
// listing's four lists, its four percentages and two options. OK writes Decomp.TMP, which
// the listing reads; the same settings are saved to and loaded from the user's .DCP files.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace reports {

class PrintWindow;
struct BreakdownKind;
struct BreakdownLayout;

class Decompo : public QDialog {
    Q_OBJECT

public:
    explicit Decompo(PrintWindow& window, QWidget* parent = nullptr);

    std::array<QListWidget*, 4> List1{};    // the lists 0 to 3, two above two
    std::array<QLabel*, 4> Label1{};        // their headings
    QLineEdit* Text1 = nullptr;             // SplitPercent
    QLineEdit* Text2 = nullptr;             // AddOnPercent1
    QLineEdit* Text3 = nullptr;             // AddOnPercent2
    QLineEdit* Text4 = nullptr;             // MarkupPercent
    std::array<QLabel*, 8> Label2{};        // for each percentage its caption, then its unit
    std::array<QCheckBox*, 2> SSCheck1{};   // 0 FitToTaskPrice, 1 UseLineSellingPrices
    std::array<QPushButton*, 5> Command1{}; // 0 load, 1 save, 2 default layout, 3 cancel, 4 OK
    QLabel* Label3 = nullptr;               // the .DCP file last loaded or saved
    QTimer* Timer2 = nullptr;               // the delay before a drag starts

    void Command1_Click(int index);
    void SSCheck1_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetBreakdownDialogCaptions();
    std::array<QLineEdit*, 4> PercentBoxes() const;
    QString KindEntry(const BreakdownKind& kind, bool defaultLayout) const;
    void ClearLists();
    void FillLists(const BreakdownLayout& layout, bool defaultLayout);
    void ShowPercentages(const BreakdownLayout& layout);
    void ShowOptions(bool useLineSellingPrices, bool fitToTaskPrice);
    void SelectFirstEntries();
    void BuildDefaultLayout();
    void LoadSettingsFile();
    void SaveSettingsFile();
    QString ChooseSettingsFile(bool save);
    // Checks the percentages and writes the settings to `path`; false when nothing was written.
    bool ValidateAndWrite(const QString& path);
    bool PercentKeyAccepted(QLineEdit& box, const QKeyEvent& key);
    void List1_MouseDown(int index);
    void List1_MouseUp(const QPoint& globalPosition);
    void Timer2_Timer();
    void List1_DragDrop(int source, int target);

    PrintWindow& window_;
    int slot_ = -1;         // the estimate whose kind names the entries show
    int dragSource_ = -1;   // the list pressed, while the mouse button is down
    bool dragging_ = false; // the delay passed: the entry is being dragged
};

// Shows Decompo modally over `parent`, for the estimate of `window`.
void ShowDecompo(PrintWindow& window, QWidget* parent);

} // namespace reports
