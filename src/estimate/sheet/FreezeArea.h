// The areas whose formulas become values (and whose cells may be locked) when the
// estimate turns into its next progress statement: three lines of sheet, area and lock.
#pragma once

#include <QDialog>
#include <QTimer>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sheet {
class Workbook;
}

namespace sheetcommands {

inline constexpr int FrozenAreaCount = 3;
// Sheet codes: 1 or 20 to 37 a sheet of the environment workbook, 38 the bordereau.
inline constexpr qint16 FrozenAreaFirstEnvironSheet = 1;
inline constexpr qint16 FrozenAreaBordereauCode = 38;

struct FrozenAreas {
    std::array<qint16, FrozenAreaCount> sheets{};
    std::array<QString, FrozenAreaCount> areas; // upper case, trimmed, at most 20 characters
    std::array<bool, FrozenAreaCount> locks{};
};

class FreezeArea : public QDialog {
public:
    // `settings` are shown, and replaced when the dialog applies; `environLocked` closes
    // the dialog with a warning once it is open.
    FreezeArea(sheet::Workbook& estimate, sheet::Workbook& environ, FrozenAreas& settings, bool environLocked,
               QWidget* parent = nullptr);

    std::array<QLabel*, FrozenAreaCount> Label{};
    std::array<QComboBox*, FrozenAreaCount> Combo{};
    std::array<QLineEdit*, FrozenAreaCount> Text{};
    std::array<QCheckBox*, FrozenAreaCount> Check{};
    QPushButton* Command1; // apply: each area checked, then stored
    QPushButton* Command2;
    QTimer Timer1; // once, 150 ms after opening

    void Command1_Click();
    void Timer1_Timer();

private:
    // The sheet whose area line `line` names; nullptr when the workbook lacks it.
    sheet::Sheet* sheetOfLine(int line) const;
    // Shows why line `line` is refused and puts the focus in its area.
    void refuseLine(int line, const QString& text, const QString& title);

    sheet::Workbook& estimate_;
    sheet::Workbook& environ_;
    FrozenAreas& settings_;
    bool environLocked_;
};

} // namespace sheetcommands
