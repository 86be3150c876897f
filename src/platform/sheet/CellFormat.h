// Formatting of a cell: font, alignment, fill, borders, number format, protection flags.
// Workbooks keep each distinct format once (FormatTable) and cells refer to it by index.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace sheet {

// Colours are 0x00BBGGRR as the program passes them; AutoColor means "automatic"
// (black text, no fill, default border colour).
using Color = std::uint32_t;
constexpr Color AutoColor = 0xFF000000u;
QColor ToQColor(Color c, const QColor& automatic = Qt::black);
Color FromQColor(const QColor& c);

struct Font {
    QString name = QStringLiteral("Arial");
    int size = 200; // twentieths of a point
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    Color color = AutoColor;
    int charset = 0;
    bool outline = false; // hollow letters
    bool shadow = false;
    // Every member; the name last, where fonts that differ seldom do.
    bool operator==(const Font& o) const
    {
        return size == o.size && bold == o.bold && italic == o.italic && underline == o.underline &&
               strikeout == o.strikeout && color == o.color && charset == o.charset && outline == o.outline &&
               shadow == o.shadow && name == o.name;
    }
};

enum class HAlign : std::uint8_t { General = 1, Left = 2, Center = 3, Right = 4, Fill = 5, Justify = 6, CenterAcross = 7 };
enum class VAlign : std::uint8_t { Top = 1, Center = 2, Bottom = 3 };

struct Alignment {
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    bool wrap = false;
    int orientation = 0; // 0 horizontal; degrees 1..90 up, -1..-90 down; 255 stacked
    bool operator==(const Alignment&) const = default;
};

// Pattern 0 none, 1 solid, 2.. hatch patterns.
struct Fill {
    int pattern = 0;
    Color foreground = AutoColor;
    Color background = AutoColor;
    bool operator==(const Fill&) const = default;
};

enum class LineStyle : std::uint8_t { None = 0, Thin = 1, Medium = 2, Dashed = 3, Dotted = 4, Thick = 5, Double = 6, Hair = 7 };

struct BorderLine {
    LineStyle style = LineStyle::None;
    Color color = AutoColor;
    bool operator==(const BorderLine&) const = default;
};

struct Borders {
    BorderLine left, right, top, bottom;
    bool operator==(const Borders&) const = default;
};

struct CellFormat {
    Font font;
    Alignment alignment;
    Fill fill;
    Borders borders;
    QString numberFormat = QStringLiteral("General");
    bool locked = true;
    bool hidden = false;
    // Every member; the small ones first, where formats that differ nearly always do.
    bool operator==(const CellFormat& o) const
    {
        return locked == o.locked && hidden == o.hidden && borders == o.borders && fill == o.fill &&
               alignment == o.alignment && font == o.font && numberFormat == o.numberFormat;
    }
};

size_t qHash(const CellFormat& f, size_t seed = 0);

// The distinct formats of a workbook; index 0 is the default format and never changes.
class FormatTable {
public:
    FormatTable();
    const CellFormat& at(std::uint32_t index) const { return formats_[index]; }
    std::uint32_t intern(const CellFormat& format);
    // The index of `format`, made by an edit of the format at `from`.
    std::uint32_t internEdit(std::uint32_t from, const CellFormat& format);
    std::uint32_t size() const { return static_cast<std::uint32_t>(formats_.size()); }
    void clear();
    // The contents the table holds: a table made, cleared, copied or assigned takes a number
    // of its own, while a table that grows keeps it (its indexes keep their formats).
    std::uint64_t lineage() const { return lineage_.value; }

private:
    // A copy and its table may grow apart: neither keeps the other's number.
    struct Lineage {
        Lineage() : value(Next()) {}
        Lineage(const Lineage&) : Lineage() {}
        Lineage& operator=(const Lineage&)
        {
            value = Next();
            return *this;
        }
        static std::uint64_t Next();
        std::uint64_t value;
    };
    Lineage lineage_;
    std::vector<CellFormat> formats_;
    QHash<CellFormat, std::uint32_t> index_;
    // For each format, the last formats its edits made, newest first. The same edits meet
    // the same formats again and again: a comparison with these finds the result without
    // hashing the whole format. Every entry is a valid index (a new format starts with its own).
    std::vector<std::array<std::uint32_t, 4>> edits_;
};

// One edit of formats made to many ranges, one after another: what the edit makes of each format
// is found once, while the table holds the formats it found.
class FormatEdit {
public:
    explicit FormatEdit(std::function<void(CellFormat&)> change) : change_(std::move(change)) {}
    // The index of the format at `index` of `table` once edited.
    std::uint32_t apply(FormatTable& table, std::uint32_t index);

private:
    std::function<void(CellFormat&)> change_;
    const FormatTable* table_ = nullptr;
    std::uint64_t lineage_ = 0;
    std::vector<std::uint32_t> made_; // by index edited: the index it became + 1 (0: not known yet)
};

// Which sides of each cell of a range a border setting touches: -1 leaves a side as it is.
struct BorderSpec {
    int outline = -1; // all outer edges of the range
    int left = -1, right = -1, top = -1, bottom = -1; // outer edges, each
    int insideHorizontal = -1, insideVertical = -1;
    Color color = AutoColor;
};

} // namespace sheet
