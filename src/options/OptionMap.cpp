/*
 * Ties the bits of the estimate's option words to the controls of the dialog and converts the
 * options that are not plain bits. One constant table drives the bit handling: the dialog walks it
 * to set its boxes, and ShownBits collects from it the mask that RebuiltWord uses to replace shown
 * bits and keep the rest. The other functions translate VAT strings, rounding codes, sheet
 * numbers, paths and lock strings. Nothing here keeps state, so the functions can be called in any
 * order.
 */
#include "options/OptionMap.h"

#include <array>

namespace options {

namespace {

using estimatefile::EstimateOptions;

// Pointers to members let a table row name its word without an estimate at hand; the word is
// reached later as o.*b.word.
constexpr auto Envir = &EstimateOptions::EnvirWord;
constexpr auto Second = &EstimateOptions::SecondEnvirWord;
constexpr auto Third = &EstimateOptions::ThirdEnvirWord;
constexpr auto Fourth = &EstimateOptions::FourthEnvirWord;
constexpr auto Gestion = &EstimateOptions::GestionEnvirWord;
constexpr auto NewData = &EstimateOptions::NewDataOptions;

// A bit without a row, such as 0x10 or 0x80 of EnvirWord, is not in the mask of ShownBits and so
// passes through RebuiltWord unchanged. Adding a row puts its bit under the control of the dialog.
// Of a pair of buttons only the second, such as Option4(1), is listed; the loading code sets the
// first. A control name must match the dialog's exactly, since controls are found by it.
constexpr std::array OptionBitTable{
    // EnvirWord
    OptionBit{Envir, 0x1, "Envir4", EnvironmentPage, 0, false},
    OptionBit{Envir, 0x2, "Envir5", EnvironmentPage, 0, false},
    OptionBit{Envir, 0x4, "Envir6", EnvironmentPage, 0, false},
    OptionBit{Envir, 0x8, "CloseArticleManager", DataPage, 2787, false},
    OptionBit{Envir, 0x20, "MonoBaseSSCheck", DataPage, 4541, false},
    OptionBit{Envir, 0x40, "GroupHeaderCheck", DataPage, 3611, true},
    OptionBit{Envir, 0x100, "CloseGroupManager", DataPage, 2787, false},
    OptionBit{Envir, 0x800, "SSCheck12", ContractPage, 849, false},
    OptionBit{Envir, 0x2000, "Option4(1)", MethodPage, 2188, false},
    OptionBit{Envir, 0x4000, "Option5(1)", ContractPage, 4849, false},
    // SecondEnvirWord
    OptionBit{Second, 0x1, "Envir0", EnvironmentPage, 0, true},
    OptionBit{Second, 0x2, "Envir1", EnvironmentPage, 0, true},
    OptionBit{Second, 0x4, "Envir7", EnvironmentPage, 0, true},
    OptionBit{Second, 0x8, "Envir8", EnvironmentPage, 0, true},
    OptionBit{Second, 0x20, "Envir20", EnvironmentPage, 0, false},
    OptionBit{Second, 0x40, "Envir21", EnvironmentPage, 0, false},
    OptionBit{Second, 0x80, "Envir22", EnvironmentPage, 0, false},
    OptionBit{Second, 0x100, "Envir23", EnvironmentPage, 0, false},
    OptionBit{Second, 0x200, "Envir24", EnvironmentPage, 0, false},
    OptionBit{Second, 0x400, "Envir25", EnvironmentPage, 0, false},
    OptionBit{Second, 0x800, "Envir26", EnvironmentPage, 0, false},
    OptionBit{Second, 0x1000, "Envir27", EnvironmentPage, 0, false},
    OptionBit{Second, 0x2000, "Envir28", EnvironmentPage, 0, false},
    OptionBit{Second, 0x4000, "CutGroupsOfGroups", DataPage, 606, false},
    // ThirdEnvirWord
    OptionBit{Third, 0x1, "Envir29", EnvironmentPage, 0, false},
    OptionBit{Third, 0x2, "Envir30", EnvironmentPage, 0, false},
    OptionBit{Third, 0x4, "Envir31", EnvironmentPage, 0, false},
    OptionBit{Third, 0x8, "Envir32", EnvironmentPage, 0, false},
    OptionBit{Third, 0x10, "Envir33", EnvironmentPage, 0, false},
    OptionBit{Third, 0x20, "Envir34", EnvironmentPage, 0, false},
    OptionBit{Third, 0x40, "Envir35", EnvironmentPage, 0, false},
    OptionBit{Third, 0x80, "Envir36", EnvironmentPage, 0, false},
    OptionBit{Third, 0x100, "Envir37", EnvironmentPage, 0, false},
    OptionBit{Third, 0x200, "Disp", EnvironmentPage, 7180, false},
    OptionBit{Third, 0x400, "Naming", EnvironmentPage, 7181, true},
    OptionBit{Third, 0x800, "RefreshOptions", EnvironmentPage, 7245, false},
    OptionBit{Third, 0x1000, "DecimalsAmounts", EnvironmentPage, 7247, true},
    OptionBit{Third, 0x2000, "DecimalsTimes", EnvironmentPage, 7248, true},
    OptionBit{Third, 0x4000, "Option8(1)", DisplayPage, 7382, false},
    // FourthEnvirWord
    OptionBit{Fourth, 0x1, "BlankLine", DataPage, 7406, false},
    OptionBit{Fourth, 0x4, "SSCheck7", CalculationPage, 7592, false},
    OptionBit{Fourth, 0x8, "OverflowVal", DataPage, 7692, false},
    OptionBit{Fourth, 0x10, "EnvirCalcBefore", CalculationPage, 7761, false},
    OptionBit{Fourth, 0x20, "FirstBlankLine", DataPage, 7819, false},
    OptionBit{Fourth, 0x40, "CalcBeforeRecording", CalculationPage, 7825, false},
    OptionBit{Fourth, 0x80, "RefreshEnvironAlways", CalculationPage, 7828, false},
    OptionBit{Fourth, 0x100, "BoldGroups", DataPage, 7897, false},
    OptionBit{Fourth, 0x200, "DoNotReplaceDescription", DataPage, 8054, false},
    OptionBit{Fourth, 0x400, "AutoNumReference", DataPage, 8055, false},
    OptionBit{Fourth, 0x800, "SSCheck16", CalculationPage, 8117, false},
    OptionBit{Fourth, 0x1000, "RefreshHat", EnvironmentPage, 8140, false},
    OptionBit{Fourth, 0x2000, "DoNotReplaceLabelsInGroups", DataPage, 8330, false},
    // GestionEnvirWord
    OptionBit{Gestion, 0x1, "SSCheck17", ManagementPage, 7892, false},
    OptionBit{Gestion, 0x2, "SSCheck9", ManagementPage, 3263, false},
    OptionBit{Gestion, 0x4, "SSCheck10", ManagementPage, 7629, false},
    // NewDataOptions
    OptionBit{NewData, 0x10, "SSCheck11", DataPage, 6209, false},
    OptionBit{NewData, 0x20, "SSCheck13", DataPage, 3249, false},
    OptionBit{NewData, 0x40, "SSCheck15", DataPage, 2926, false},
};

} // namespace

// The span refers to a constant table that lives as long as the program, so callers may keep it.
std::span<const OptionBit> OptionBits()
{
    return OptionBitTable;
}

// Inverted bits count as well, since the mask tells which bits are shown, not how. For
// GestionEnvirWord the rows 0x1, 0x2 and 0x4 give 0x7.
quint16 ShownBits(qint16 estimatefile::EstimateOptions::*word)
{
    quint16 shown = 0;
    for (const OptionBit& b : OptionBitTable)
        if (b.word == word)
            shown |= b.bit;
    return shown;
}

// With old 0x13, shown 0x07 and checked 0x04, the kept part is 0x10 and the result 0x14. Bits of
// checked outside shown are dropped. The work is done unsigned so that the top bit is treated like
// the others.
qint16 RebuiltWord(qint16 old, quint16 shown, quint16 checked)
{
    return qint16((quint16(old) & ~shown) | (checked & shown));
}

// Box 8 gives sheet 9, and box 20 gives sheet 20; the shift by one applies to the first group
// alone.
int EnvironSheetOfBox(int k)
{
    return k <= 8 ? k + 1 : k;
}

VatSwitches ReadVatString(const QString& tvaEuro)
{
    VatSwitches vat;
    if (tvaEuro.size() != 10)
        return vat;
    vat.vatShown = tvaEuro.at(0) != QLatin1Char('0');
    // Any character but "0" counts as on, even a blank.
    vat.numbered = tvaEuro.at(2) != QLatin1Char('0');
    // The number is read only when its switch is on. "07" gives 7, while "00" or text that is no
    // number gives 0.
    if (vat.numbered) {
        bool ok = false;
        const int n = tvaEuro.mid(8, 2).toInt(&ok);
        vat.number = ok && n >= 1 && n <= 99 ? n : 0;
    }
    return vat;
}

// The result has 10 characters, so ReadVatString accepts it. With both switches on, number 7 and
// an old string of another length, it is "101", five blanks and "07".
QString MakeVatString(const VatSwitches& vat, const QString& old)
{
    const int n = vat.number >= 1 && vat.number <= 99 ? vat.number : 0;
    QString made = old.size() == 10 ? old : QStringLiteral("00") + QString(8, QLatin1Char(' '));
    made[0] = vat.vatShown ? QLatin1Char('1') : QLatin1Char('0');
    made[2] = vat.numbered ? QLatin1Char('1') : QLatin1Char('0');
    made.replace(8, 2, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    return made;
}

// The search stops before the last option because 6 is also the answer for code 7, code 3 and
// unknown codes. A caller that must tell these apart has to look at the code itself.
int BordereauOptionOfCode(int code)
{
    for (int i = 0; i < 6; ++i)
        if (BordereauQuantityCodes[i] == code)
            return i;
    return 6;
}

// A path of 85 characters is returned whole; one of 86 becomes three dots and its last 82
// characters, again 85 in all.
QString ShortManagementPath(const QString& path)
{
    return path.size() > 85 ? QStringLiteral("...") + path.right(82) : path;
}

// A longer string loses its end and a shorter one gains blanks, so the position of each kept
// character is unchanged.
QString LockString67(const QString& lock)
{
    return lock.left(67).leftJustified(67, QLatin1Char(' '));
}

} // namespace options
