// The performance settings dialog: where the cache root lies, how many copies
// the cache folders keep, and the idle refresh interval of database windows.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace estimatefile {

// The refresh intervals offered, in seconds.
inline constexpr int RefreshIntervals[] = {30, 60, 120, 180, 300, 600, 10000};

class AdvancedCache : public QDialog {
    Q_OBJECT

public:
    explicit AdvancedCache(QWidget* parent = nullptr);

    // Controls. A Combo1 entry's Qt::UserRole data is the drive letter, "#"
    // for the default entry (the user settings folder); Qt::UserRole + 1 is
    // true for the per-user folder of a drive.
    QGroupBox* SSFrame1 = nullptr;
    QGroupBox* SSFrame2 = nullptr;
    QGroupBox* SSFrame3 = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // cancel
    QPushButton* Command3 = nullptr; // defaults

    // Handlers.
    void Form_Load();
    void Form_Unload();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    // Keeps digits, backspace and tab; any other key beeps and becomes 0.
    void Text1_KeyPress(int& keyAscii);

    bool Unloaded = false;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillLocations();
    int DefaultLocationIndex() const;
    bool fixedLocation_ = false;
    bool fixedCopies_ = false;
    bool fixedInterval_ = false;
};

} // namespace estimatefile
