#include "estimate/bordereau/LoadedSpecialColumns.h"

#include "platform/sheet/CellFormat.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <algorithm>

namespace bordereau {

namespace {

constexpr int SpecialBordereauSheet = 2;
constexpr int FirstSpecialCol = 27; // AA
constexpr int LastSpecialCol = 256; // IV
constexpr int KindColumnShadeColor = 0xE0E0E0;

struct KindColumnCode {
    const char* code;
    int word; // its heading word in this program's language
};
constexpr std::array<KindColumnCode, KindColumnCodeCount> KindColumnCodeWords{{
    {"FO-PR", 2915},
    {"FO-PV", 2916},
    {"MO-PR", 4722},
    {"MO-PV", 4723},
    {"MN-PR", 4711},
    {"MN-PV", 4712},
    {"MO-HR", 4720},
    {"FO-PF", 2913},
    {"FO-QT", 2917},
    {"MO-QT", 4724},
    {"MO-PF", 4721},
    {"FO-PP", 2914},
}};

// The index of `heading` among the source words, or -1.
int SpecialKindIndex(const SpecialColumnWords& words, const QString& heading)
{
    if (heading.isEmpty())
        return -1;
    for (int i = 0; i < KindColumnCodeCount; ++i)
        if (words.source[std::size_t(i)] == heading)
            return i;
    return -1;
}

void FormatKindColumn(sheet::Sheet& sheet, int col)
{
    const int last = sheet.lastRow();
    if (last < 3)
        return;
    const sheet::Range rows{3, col, last, col};
    sheet.clear(rows);
    sheet.modifyFormat(rows, [](sheet::CellFormat& f) {
        f.locked = false;
        f.hidden = false;
        f.numberFormat = QStringLiteral("0.00");
        f.alignment.horizontal = sheet::HAlign::General;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = false;
        f.font = sheet::Font{};
        f.font.size = 160;
        f.font.color = 0;
        f.fill = {1, sheet::Color(KindColumnShadeColor), sheet::Color(KindColumnShadeColor)};
    });
    sheet::BorderSpec thin;
    thin.outline = int(sheet::LineStyle::Thin);
    thin.left = thin.right = int(sheet::LineStyle::Thin);
    thin.color = 0;
    sheet.setBorders(rows, thin);
}

} // namespace

SpecialColumnWords SpecialColumnWordsOf(const std::optional<QString>& sourceList)
{
    SpecialColumnWords words;
    const QString list = sourceList.value_or(startup::KindColumnCodes);
    if (sourceList)
        words.rename = *sourceList != startup::Text(7004);
    else
        words.rename = startup::Text(7002) != QLatin1String("French");
    for (int i = 0; i < KindColumnCodeCount; ++i)
        words.source[std::size_t(i)] =
            startup::CVMULTILANG(QLatin1String(KindColumnCodeWords[std::size_t(i)].code), list);
    return words;
}

void LoadSpecialColumns(const sheet::Workbook& source, sheet::Workbook& target, const SpecialColumnWords& words)
{
    const sheet::Sheet& from = source.sheet(SpecialBordereauSheet);
    sheet::Sheet& to = target.sheet(SpecialBordereauSheet);
    const bool wasProtected = to.isProtected();
    to.setProtected(false);
    to.clear({1, FirstSpecialCol, to.rowCount(), LastSpecialCol});
    const int lastRow = std::max(1, from.lastRow());
    sheet::PasteRange(to, sheet::CopyRange(from, {1, FirstSpecialCol, lastRow, LastSpecialCol}), 1, FirstSpecialCol);
    for (int col = FirstSpecialCol; col <= LastSpecialCol; ++col) {
        to.setColWidth(col, col, from.colWidthSetting(col));
        to.setColHidden(col, col, from.colHidden(col));
        if (from.text(2, col).startsWith(QLatin1String("ID:")) && SpecialKindIndex(words, from.text(1, col)) >= 0)
            FormatKindColumn(to, col);
    }
    if (words.rename) {
        for (int col = FirstSpecialCol; col < LastSpecialCol; ++col) {
            const int kind = SpecialKindIndex(words, to.text(1, col));
            if (kind >= 0)
                to.setText(1, col, startup::Text(KindColumnCodeWords[std::size_t(kind)].word));
        }
    }
    to.setProtected(wasProtected);
}

void FillSpecialColumnsDown(sheet::Workbook& target)
{
    sheet::Sheet& to = target.sheet(SpecialBordereauSheet);
    const bool wasProtected = to.isProtected();
    to.setProtected(false);
    const sheet::ClipData row4 = sheet::CopyRange(to, {4, FirstSpecialCol, 4, LastSpecialCol});
    for (int row = 5; row <= to.lastRow(); ++row)
        sheet::PasteRange(to, row4, row, FirstSpecialCol);
    to.clear({3, FirstSpecialCol, 3, LastSpecialCol}, sheet::ClearKind::Contents);
    to.setProtected(wasProtected);
}

} // namespace bordereau
