// The schedule of the automatic web update of the article bases: never, every
// so many days, or on days of the month at an hour. Kept in TR-DBLauncher.ini
// of the Windows folder for the outside update launcher.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace mainwindow {

// The launcher's files in the Windows folder.
inline constexpr char ScheduleFileName[] = "TR-DBLauncher.ini";
inline constexpr char LastAutomaticUpdateFileName[] = "TR-DBUpdated.ini";

// The schedule modes, as line 1 of the schedule file numbers them.
enum class ScheduleMode { Never = 1, EveryNDays = 2, DaysOfMonth = 3 };

// The day list's entries: text 8308, then for each day d of 1 to 31 "dd", and
// "dd - dd+15" (d <= 15) and "dd - dd+7 - dd+14 - dd+21" (d <= 7).
QStringList ScheduleDayEntries();

class Automatism : public QDialog {
    Q_OBJECT

public:
    explicit Automatism(QWidget* parent = nullptr);

    QLabel* LblHeading = nullptr;
    std::array<QRadioButton*, 3> OptMode{}; // never, every N days, days of the month
    QLabel* LblInterval = nullptr;
    QComboBox* CboInterval = nullptr;
    QLabel* LblIntervalAfter = nullptr;
    QLabel* LblDays = nullptr;
    QComboBox* CboDays = nullptr;
    QLabel* LblAt = nullptr;
    QComboBox* CboHour = nullptr;
    QLabel* LblHour = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void Form_Load();
    // Fills the dialog from the schedule file; the defaults when it cannot be read.
    void ReadUpdateSchedule();
    // Enables the lists of the chosen mode.
    void EnableScheduleChoices();
    void OKButton_Click();

private:
    void SelectDefaults();
};

} // namespace mainwindow
