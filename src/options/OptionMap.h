// Which control of the options dialog shows which option bit of the estimate,
// and the value rules of the options that are not simple bits.
#pragma once

#include "estimatefile/EstimateOptions.h"

#include <QString>

#include <span>

namespace options {

// Pages of the dialog, in tab order.
enum Page : int {
    CalculationPage = 0,
    DisplayPage = 1,
    SecurityPage = 2,
    RoundingPage = 3,
    TreePage = 4,
    DataPage = 5,
    UpdatePage = 6,
    FoldersPage = 7,
    ContractPage = 8,
    EnvironmentPage = 9,
    ManagementPage = 10,
    MethodPage = 11,
    PageCount = 12,
};

// One bit of an option word shown by a check box. Inverted: checked when the
// bit is absent.
struct OptionBit {
    qint16 estimatefile::EstimateOptions::*word;
    quint16 bit;
    const char* control;
    Page page;
    int caption; // language text of the box; 0: the box takes another caption
    bool inverted;
};

// Every option bit a check box shows; the environment sheet boxes Envir(k)
// are named "Envir" followed by k.
std::span<const OptionBit> OptionBits();

// The bits of `word` that some box shows.
quint16 ShownBits(qint16 estimatefile::EstimateOptions::*word);

// The new value of a word: the bits no box shows are kept as they were.
qint16 RebuiltWord(qint16 old, quint16 shown, quint16 checked);

// Sheet number of the environment box Envir(k): k + 1 for 0..8, k for 20..37.
int EnvironSheetOfBox(int k);

// The VAT switches: character 1 (VAT shown), character 3 (own VAT number) and
// the number in characters 9 and 10 (0 outside 1..99).
struct VatSwitches {
    bool vatShown = false;
    bool numbered = false;
    int number = 0;
};
// A string that is not 10 characters long shows nothing.
VatSwitches ReadVatString(const QString& tvaEuro);
// Characters 1, 3, 9 and 10 from the switches (a number outside 1..99 gives
// "00"); the others as `old` holds them when it has 10 characters, else "0"
// and blanks.
QString MakeVatString(const VatSwitches& vat, const QString& old);

// Codes of the quantity rounding by option index: bordereau QteBord(0..6) and
// minute QteMin(0..6); the code of "not rounded" in each.
inline constexpr qint16 BordereauQuantityCodes[7] = {0, 1, 2, 4, 5, 6, 7};
inline constexpr qint16 BordereauNotRounded = 3;
inline constexpr qint16 MinuteNotRounded = 6;
// Option index of a stored bordereau code (3 and 7 give 6).
int BordereauOptionOfCode(int code);

// The management database as Combo2 shows it: "..." and the last 82
// characters of a path longer than 85.
QString ShortManagementPath(const QString& path);

// The environment lock string brought to exactly 67 characters.
QString LockString67(const QString& lock);

} // namespace options
