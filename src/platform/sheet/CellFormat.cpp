/*
 * Converts colours between packed numbers and QColor, and gives each distinct cell format one
 * index that keeps its meaning while the table grows. A format is looked up by hash, except when
 * it comes from editing a known one: then the last few results of editing that format are compared
 * first. FormatEdit adds a cache in front of this, used only while the table's address and lineage
 * number stay the same.
 */
#include "platform/sheet/CellFormat.h"

#include <algorithm>
#include <atomic>

namespace sheet {

QColor ToQColor(Color c, const QColor& automatic)
{
    if (c == AutoColor)
        return automatic;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

Color FromQColor(const QColor& c)
{
    // An invalid QColor stands for automatic. Alpha is dropped, so opaque and translucent red both
    // give 0x000000FF.
    if (!c.isValid())
        return AutoColor;
    return Color(c.red()) | (Color(c.green()) << 8) | (Color(c.blue()) << 16);
}

// Must take in nothing that operator== ignores, or equal formats could hash apart and be stored
// twice.
size_t qHash(const CellFormat& f, size_t seed)
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, f.font.name);
    seed = hash(seed, f.font.size);
    seed = hash(seed, (f.font.bold << 0) | (f.font.italic << 1) | (f.font.underline << 2) | (f.font.strikeout << 3) |
                          (f.locked << 4) | (f.hidden << 5) | (f.alignment.wrap << 6) | (f.font.outline << 7) |
                          (f.font.shadow << 8));
    seed = hash(seed, f.font.color);
    seed = hash(seed, f.font.charset);
    seed = hash(seed, int(f.alignment.horizontal) | (int(f.alignment.vertical) << 8));
    seed = hash(seed, f.alignment.orientation);
    seed = hash(seed, f.fill.pattern);
    seed = hash(seed, f.fill.foreground);
    seed = hash(seed, f.fill.background);
    for (const BorderLine* b : {&f.borders.left, &f.borders.right, &f.borders.top, &f.borders.bottom}) {
        seed = hash(seed, int(b->style));
        seed = hash(seed, b->color);
    }
    seed = hash(seed, f.numberFormat);
    return seed;
}

FormatTable::FormatTable()
{
    clear();
}

std::uint64_t FormatTable::Lineage::Next()
{
    static std::atomic<std::uint64_t> lineages{0};
    return ++lineages;
}

void FormatTable::clear()
{
    lineage_ = Lineage();
    formats_.assign(1, CellFormat{});
    // Four zeros: the default format's recent edits start as its own index, like those of any new
    // format.
    edits_.assign(1, {});
    index_.clear();
    index_.insert(formats_.front(), 0);
}

std::uint32_t FormatTable::intern(const CellFormat& format)
{
    const auto it = index_.constFind(format);
    if (it != index_.constEnd())
        return it.value();
    const auto index = static_cast<std::uint32_t>(formats_.size());
    formats_.push_back(format);
    edits_.push_back({index, index, index, index});
    index_.insert(format, index);
    return index;
}

std::uint32_t FormatTable::internEdit(std::uint32_t from, const CellFormat& format)
{
    if (format == formats_[from])
        return from;
    const auto& seen = edits_[from];
    const auto at =
        std::find_if(seen.begin(), seen.end(), [&](std::uint32_t i) { return formats_[i] == format; }) - seen.begin();
    const bool found = at < std::ssize(seen);
    const std::uint32_t index = found ? seen[size_t(at)] : intern(format); // intern may grow edits_
    auto& recent = edits_[from];
    // A hit moves to the front and a miss pushes out the oldest: {7, 7, 7, 7} becomes {9, 7, 7, 7}
    // once an edit gives 9.
    const auto slot = recent.begin() + (found ? at : std::ssize(recent) - 1);
    std::move_backward(recent.begin(), slot, slot + 1);
    recent.front() = index;
    return index;
}

std::uint32_t FormatEdit::apply(FormatTable& table, std::uint32_t index)
{
    if (table_ != &table || lineage_ != table.lineage()) {
        made_.clear();
        table_ = &table;
        lineage_ = table.lineage();
    }
    if (index < made_.size() && made_[index] != 0)
        return made_[index] - 1;
    // Edited as a copy, since the stored format is shared by every cell that has this index.
    CellFormat f = table.at(index);
    change_(f);
    const std::uint32_t out = table.internEdit(index, f);
    if (made_.size() <= index)
        made_.resize(size_t(index) + 1, 0);
    made_[index] = out + 1;
    return out;
}

} // namespace sheet
