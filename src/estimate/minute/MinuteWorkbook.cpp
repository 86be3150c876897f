/*
 * Prepares the minute workbook for a build and gives it the defined names its formulas can use.
 * The names are renewed by mark and sweep: existing ones are set to a placeholder, the wanted ones
 * are defined over it, and those still holding the placeholder are deleted. Both functions index
 * the shared estimate data by slot without checking it, so the slot must be a valid one.
 */
#include "estimate/minute/MinuteWorkbook.h"

#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

namespace minute {

namespace {

// Entries 1..3, the three groups of six marks, then 53 and 54.
constexpr std::array<std::pair<int, sheet::Color>, 23> MinutePalette{{
    {1, 0x000000},  {2, 0xFFFFFF},  {3, 0xC0C0C0},  {34, 0x00AFAF}, {35, 0x0030AF}, {36, 0xAFAF00},
    {37, 0x00AF00}, {38, 0xAF30AF}, {39, 0x700070}, {40, 0x00CFCF}, {41, 0x0050CF}, {42, 0xCFCF00},
    {43, 0x00CF00}, {44, 0xCF50CF}, {45, 0x900090}, {46, 0x00FFFF}, {47, 0x0080FF}, {48, 0xFFFF00},
    {49, 0x00FF00}, {50, 0xFF80FF}, {51, 0xC000C0}, {53, 0xB2B2B2}, {54, 0xE5E5E5},
}};

} // namespace

QString RateValueName(int n)
{
    // The number is padded to two digits, so rate 7 ends in "07". The middle part comes from the
    // language table, so the names change with the language.
    return QStringLiteral("VALUE") + startup::Text(4713) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

sheet::Color InitMinuteWorkbook(sheet::Workbook& book, int slot)
{
    sheet::Sheet& first = book.sheet(1);
    first.setActiveCell(1, 1);
    const sheet::Color defaultText = first.format(1, 1).font.color;
    book.setAutoRecalc(false);
    first.setShowGrid(false);
    first.setProtected(false);
    for (const auto& [entry, colour] : MinutePalette)
        book.setPaletteColor(entry, colour);
    // Entry 52 is the gap MinutePalette leaves between 51 and 53, because its colour depends on
    // the estimate.
    book.setPaletteColor(ExtendedColumnsPalette, startup::G().Estimates.ViewExtendedColors[std::size_t(slot)]);
    book.setPaletteColor(ButtonFacePalette, startup::GetSystemColor(startup::SystemColorButtonFace));
    return defaultText;
}

void AssignDefinedNamesInTheBookMinutes(sheet::Workbook& book, int slot)
{
    const QString placeholder = QLatin1Char('"') + startup::Text(105) + QLatin1Char('"');
    // A name the workbook refuses is skipped without stopping the others.
    const auto tryStep = [](auto&& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    for (int i = book.nameCount() - 1; i >= 0; --i) {
        const QString name = book.nameAt(i).name;
        tryStep([&] { book.defineName(name, placeholder); });
    }
    const auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    for (int n = 1; n < 100; ++n) {
        // QString::number writes a full stop whatever the locale, so 12.5 becomes "12.5"; the
        // variables below are stored as text and need WithDecimalPoint for that.
        const QString value = QString::number(e.HoursRateBaseValues[s][std::size_t(n)], 'g', 15);
        tryStep([&] { book.defineName(RateValueName(n), value); });
    }
    for (int i = 0; i < startup::EstimateVariableCount; ++i) {
        const QString name = e.EstimateVariableNames[s][std::size_t(i)].trimmed();
        if (!name.isEmpty())
            tryStep([&] { book.defineName(name, startup::WithDecimalPoint(e.EstimateVariableValues[s][std::size_t(i)])); });
    }
    // Going from the last name to the first keeps the indexes still to be visited valid after a
    // deletion.
    for (int i = book.nameCount() - 1; i >= 0; --i)
        if (book.nameAt(i).definition == placeholder)
            book.deleteName(book.nameAt(i).name, 0);
}

} // namespace minute
