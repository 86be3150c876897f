// What the view tables read of the active estimate window, and the
// nomenclature settings that the table of view N corrects. A part of the
// estimate window answers ToolStateWindow; a window without it counts as an
// estimate with every option clear.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace toolbars {

// The minute sheet's display state, kept by the estimate window.
struct MinuteDisplayState {
    qint16 SHAREDColGroupStructure = 0;  // column of the group-structure field; 0 when none is shown
    bool HideNonQtyRows = false;         // lines without a quantity are hidden
    qint16 FreezedCol = 0;               // frozen columns of the minute sheet
    bool DisplayFullBord = false;        // ID_PremiereLigne is down
    bool ThereAreRowInColsShown = false; // the minute sheet shows kind columns
    qint16 SurlinedPVLines = 0;          // 1..6: priced lines painted in that marker's colour
};

// The nomenclature settings of the estimate (its options).
struct NomenclatureSettings {
    qint16 TheKeyOne = 0; // index into SortKeyNames1, 0..66
    qint16 TheKeyTwo = 0; // index into SortKeyNames2, 0..67
    bool NomTakeEnvirIntoAccount = false;
    qint16 DisplayWhatInNoms = 0; // 0..11
    bool NomRowMode = false;
    qint16 NomGroupTheRows = 0; // 0..2
    QString ColorNoms;          // "Y", "G", "B", "P", "O", "R"; anything else for none
    bool NomShowGrid = false;
};

// Bits of the option words that the tables test.
inline constexpr qint16 BordereauCoefficientsBit = 0x800; // EnvirWord
inline constexpr qint16 HatMinuteBit = 0x1000;            // FourthEnvirWord

struct EstimateToolState {
    bool ThisEstimateIsASituation = false; // a progress statement
    bool DoNotRecordToManagement = false;  // the progress flag
    qint16 EnvirWord = 0;
    qint16 FourthEnvirWord = 0;
    qint16 PVMode = 0; // 0..2, the selected item of ID_Mode
    bool CoeffsAreAutoSet = false;
    bool ModeChangeIsLocked = false;
    bool SetRowManual = false; // row heights of the main sheet set by hand
    bool ShowMinGrid = false;
    bool TheRowsAreShownGrouped = false;
    QString StringDiscountContext; // upper case; empty for none
    double ContextDate = 0;        // day serial; 0 for today
    MinuteDisplayState Minute;
    NomenclatureSettings Nomenclature;
};

class ToolStateWindow {
public:
    virtual ~ToolStateWindow() = default;
    virtual EstimateToolState ToolState() const = 0;
    // True when the environment workbook is locked and the lock string marks its current sheet.
    virtual bool IsThatSheetLocked() = 0;
    // Takes back the nomenclature settings that view N corrected or its boxes chose.
    virtual void SetNomenclatureSettings(const NomenclatureSettings& settings) = 0;
    // Clears the progress flag: the estimate goes back into quotation management.
    virtual void ReturnToManagement() = 0;
};

// The nomenclature view of the estimate window, built again after one of its tools changed.
class NomenclatureRegrouping {
public:
    virtual ~NomenclatureRegrouping() = default;
    // A running build stops and the view is built again shortly.
    virtual void StopAndRegroupNomenclature() = 0;
    // The same; `afterwards` (when given) runs once a build of the view has ended.
    virtual void StopAndRegroup(std::function<void()> afterwards) = 0;
    // The view built again from every minute, the cursor kept on the same values.
    virtual void RefreshTheNoms() = 0;
};

} // namespace toolbars
