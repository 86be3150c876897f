// The price-breakdown settings: which list (0 to 3) each supply and labour kind goes to,
// four percentages and two options. Kept in Decomp.TMP of the temporary folder, which the
// listing reads, and in the user's .DCP files; one text format for both.
#pragma once

#include "printing/KindCodes.h"

#include <QString>

#include <array>
#include <vector>

namespace reports {

constexpr int BreakdownListCount = 4;
constexpr int BreakdownKindCount = 100; // kinds 0 to 99

// One kind in one of the four lists; supply kind 0 is the lines without a supply kind.
struct BreakdownKind {
    int List = 0;
    bool Labour = false;
    int Number = 0;

    bool operator==(const BreakdownKind&) const = default;
};

struct BreakdownLayout {
    std::vector<BreakdownKind> Kinds; // list 0 first, each list in its own order
    double SplitPercent = 45;         // P1: share of list 0 in its second column
    double AddOnPercent1 = 10;        // P2
    double AddOnPercent2 = 5;         // P3
    double MarkupPercent = 7;         // P4
    bool UseLineSellingPrices = false;
    bool FitToTaskPrice = false;

    // The list of each kind, 0 for a kind without a kind line.
    std::array<int, BreakdownKindCount> SupplyKindList() const;
    std::array<int, BreakdownKindCount> LabourKindList() const;
};

// List 0: the 99 labour kinds; list 3: the lines without a supply kind and the 99 supply
// kinds; 45, 10, 5 and 7; both options cleared.
BreakdownLayout DefaultBreakdownLayout();

// "Decomp.TMP" in the temporary folder.
QString BreakdownSettingsFile();

// A kind line: the list number, "#", the kind code, a blank and the kind number in two digits.
QString BreakdownKindLine(const BreakdownKind& kind);
// The kind of a kind line; a line of an older file whose code is a language text reads as
// a supply kind, its number 0 when it has none.
BreakdownKind ParseBreakdownKindLine(const QString& line);

// False when the file cannot be opened; lines missing at its end keep `layout`'s values.
bool ReadBreakdownLayout(const QString& path, BreakdownLayout& layout);
// False when the file cannot be written.
bool WriteBreakdownLayout(const QString& path, const BreakdownLayout& layout);

} // namespace reports
