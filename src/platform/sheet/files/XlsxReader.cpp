// .xlsx files read with libzip and QXmlStreamReader (the cell data by hand): sheets, values, formulas (shared
// formulas too), styles, row heights, column widths, hidden lines, names, view and print settings.
#include "platform/sheet/files/ColumnFormulas.h"
#include "platform/sheet/files/FileAccess.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Formula.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <QXmlStreamReader>

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace sheet {

namespace {

[[noreturn]] void UnreadablePackage(const QString& path, const QString& why)
{
    throw Error(ErrFileUnreadable, QStringLiteral("Cannot read the workbook %1: %2").arg(path, why));
}

class Package {
public:
    explicit Package(const QString& path) : path_(path)
    {
        int err = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!zip_)
            UnreadablePackage(path, QStringLiteral("not a zip package"));
    }
    ~Package()
    {
        if (zip_)
            zip_close(zip_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // The entry's bytes; empty when missing. Entries are capped to keep a hostile file in check.
    QByteArray read(const QString& name) const
    {
        zip_file_t* f = nullptr;
        zip_stat_t st;
        QByteArray data(open(name, f, st), Qt::Uninitialized);
        if (!f)
            return {};
        const zip_int64_t got = zip_fread(f, data.data(), zip_uint64_t(data.size()));
        zip_fclose(f);
        if (got != zip_int64_t(data.size()))
            UnreadablePackage(path_, QStringLiteral("damaged entry %1").arg(name));
        return data;
    }

    // The same, inflated on a thread of its own a piece at a time while the caller reads the
    // pieces before: a few pieces of room are used over and over, never the whole entry. A
    // deflated entry is inflated by ISA-L (about twice as fast as zlib) and its checksum checked.
    class Inflating {
    public:
        Inflating(const Package& package, const QString& name) : path_(package.path_), name_(name)
        {
            zip_stat_t st;
            size_ = package.open(name, file_, st, ZIP_FL_COMPRESSED);
            if (file_ && IsPlainDeflate(st)) {
                unpacker_ = std::make_unique<inflate_state>();
                isal_inflate_init(unpacker_.get());
                unpacker_->crc_flag = ISAL_GZIP_NO_HDR;
                crc_ = std::uint32_t(st.crc);
            }
            if (file_)
                thread_ = std::thread([this] { inflate(); });
        }
        ~Inflating()
        {
            if (thread_.joinable()) {
                {
                    const std::lock_guard lock(mutex_);
                    stop_ = true;
                }
                room_.notify_all();
                thread_.join();
            }
            if (file_)
                zip_fclose(file_);
        }
        Inflating(const Inflating&) = delete;
        Inflating& operator=(const Inflating&) = delete;

        // Appends the next bytes inflated to `to`; false once the entry is whole.
        bool more(QByteArray& to)
        {
            QByteArray piece;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !inflated_.empty() || !file_ || done_; });
                if (failed_)
                    UnreadablePackage(path_, QStringLiteral("damaged entry %1").arg(name_));
                if (inflated_.empty())
                    return false;
                piece = std::move(inflated_.front());
                inflated_.pop_front();
            }
            to.append(piece);
            {
                const std::lock_guard lock(mutex_);
                spare_.push_back(std::move(piece));
            }
            room_.notify_one();
            return true;
        }

    private:
        static constexpr qsizetype kPiece = 256 << 10;
        static constexpr size_t kPiecesAhead = 4;

        void inflate()
        {
            for (qsizetype at = 0;;) {
                QByteArray piece;
                {
                    std::unique_lock lock(mutex_);
                    room_.wait(lock, [&] { return stop_ || inflated_.size() < kPiecesAhead; });
                    if (stop_)
                        return;
                    if (!spare_.empty()) {
                        piece = std::move(spare_.back());
                        spare_.pop_back();
                    }
                }
                const qsizetype want = std::min(kPiece, size_ - at);
                piece.resize(want);
                const zip_int64_t got = want == 0   ? 0
                                        : unpacker_ ? unpack(piece.data(), want)
                                                    : zip_fread(file_, piece.data(), zip_uint64_t(want));
                const bool whole = got <= 0 && at == size_ && (!unpacker_ || unpackedWhole());
                const std::lock_guard lock(mutex_);
                if (got > 0) {
                    piece.resize(qsizetype(got));
                    inflated_.push_back(std::move(piece));
                    at += qsizetype(got);
                }
                const bool end = got <= 0 || stop_;
                if (end) {
                    failed_ = !stop_ && !whole;
                    done_ = true;
                }
                ready_.notify_all();
                if (end)
                    return;
            }
        }

        // Up to `want` bytes inflated into `to` from the packed bytes; -1 when they are damaged or
        // end first.
        zip_int64_t unpack(char* to, qsizetype want)
        {
            inflate_state& z = *unpacker_;
            z.next_out = reinterpret_cast<std::uint8_t*>(to);
            z.avail_out = std::uint32_t(want);
            while (z.avail_out > 0 && z.block_state != ISAL_BLOCK_FINISH)
                if (!feed() || !step())
                    return -1;
            return want - qsizetype(z.avail_out);
        }
        // Whether the packed bytes end where the entry does, with its checksum.
        bool unpackedWhole()
        {
            inflate_state& z = *unpacker_;
            std::uint8_t beyond = 0;
            while (z.block_state != ISAL_BLOCK_FINISH) {
                z.next_out = &beyond;
                z.avail_out = 1;
                if (!feed() || !step() || z.avail_out == 0)
                    return false;
            }
            return z.crc == crc_;
        }
        // More packed bytes when all those read are inflated; false when there are none.
        bool feed()
        {
            inflate_state& z = *unpacker_;
            if (z.avail_in > 0)
                return true;
            packed_.resize(kPackedPiece);
            const zip_int64_t got = zip_fread(file_, packed_.data(), zip_uint64_t(packed_.size()));
            z.next_in = reinterpret_cast<std::uint8_t*>(packed_.data());
            z.avail_in = std::uint32_t(std::max<zip_int64_t>(got, 0));
            return got > 0;
        }
        bool step()
        {
            const int status = isal_inflate(unpacker_.get());
            return status >= ISAL_DECOMP_OK && status != ISAL_NEED_DICT;
        }

        static constexpr qsizetype kPackedPiece = 64 << 10;

        QString path_;
        QString name_;
        qsizetype size_ = 0; // as the package declares it
        zip_file_t* file_ = nullptr;
        std::unique_ptr<inflate_state> unpacker_; // large: not on the stack
        std::uint32_t crc_ = 0;
        QByteArray packed_;
        std::mutex mutex_;
        std::condition_variable ready_; // a piece inflated, or the end
        std::condition_variable room_;  // a piece taken, or stop
        std::deque<QByteArray> inflated_;
        std::vector<QByteArray> spare_;
        bool done_ = false;
        bool failed_ = false;
        bool stop_ = false;
        std::thread thread_;
    };

private:
    // The entry opened into `file` (nullptr when missing) and its size. `flags` ZIP_FL_COMPRESSED
    // opens a deflated entry's packed bytes; `st` describes the entry.
    qsizetype open(const QString& name, zip_file_t*& file, zip_stat_t& st, zip_flags_t flags = 0) const
    {
        file = nullptr;
        zip_stat_init(&st);
        const QByteArray n = name.toUtf8();
        if (zip_stat(zip_, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return 0;
        if (st.size > 512u * 1024u * 1024u)
            UnreadablePackage(path_, QStringLiteral("entry too large"));
        if (flags && !IsPlainDeflate(st))
            flags = 0;
        file = zip_fopen_index(zip_, st.index, flags);
        return file ? qsizetype(st.size) : 0;
    }

    // Whether the entry is deflated without encryption, with its checksum known.
    static bool IsPlainDeflate(const zip_stat_t& st)
    {
        constexpr zip_uint64_t needed =
            ZIP_STAT_INDEX | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
        return (st.valid & needed) == needed && st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE;
    }

    QString path_;
    zip_t* zip_ = nullptr;
};

Color ParseColor(const QXmlStreamAttributes& a, const Workbook& wb)
{
    const QString rgb = a.value(QLatin1String("rgb")).toString();
    if (rgb.size() >= 6) {
        bool ok = false;
        const std::uint32_t v = rgb.right(6).toUInt(&ok, 16);
        if (ok)
            return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
    }
    if (a.hasAttribute(QLatin1String("indexed"))) {
        const int i = a.value(QLatin1String("indexed")).toInt();
        if (i >= 0 && i < 8)
            return wb.paletteColor(i + 1);
        if (i >= 8 && i < 64)
            return wb.paletteColor(i - 7);
    }
    return AutoColor;
}

LineStyle ParseBorderStyle(QStringView s)
{
    static const std::pair<const char*, LineStyle> styles[] = {
        {"thin", LineStyle::Thin},     {"medium", LineStyle::Medium},      {"dashed", LineStyle::Dashed},
        {"dotted", LineStyle::Dotted}, {"thick", LineStyle::Thick},        {"double", LineStyle::Double},
        {"hair", LineStyle::Hair},     {"mediumDashed", LineStyle::Dashed}};
    for (const auto& [name, style] : styles)
        if (s == QLatin1String(name))
            return style;
    return s.isEmpty() || s == QLatin1String("none") ? LineStyle::None : LineStyle::Thin;
}

QString BuiltinFormat(int id)
{
    static const std::map<int, const char*> f = {{0, "General"},
                                                 {1, "0"},
                                                 {2, "0.00"},
                                                 {3, "#,##0"},
                                                 {4, "#,##0.00"},
                                                 {9, "0%"},
                                                 {10, "0.00%"},
                                                 {11, "0.00E+00"},
                                                 {14, "dd/mm/yyyy"},
                                                 {15, "d-mmm-yy"},
                                                 {16, "d-mmm"},
                                                 {17, "mmm-yy"},
                                                 {18, "h:mm AM/PM"},
                                                 {19, "h:mm:ss AM/PM"},
                                                 {20, "h:mm"},
                                                 {21, "h:mm:ss"},
                                                 {22, "dd/mm/yyyy h:mm"},
                                                 {37, "#,##0 ;(#,##0)"},
                                                 {38, "#,##0 ;[Red](#,##0)"},
                                                 {39, "#,##0.00;(#,##0.00)"},
                                                 {40, "#,##0.00;[Red](#,##0.00)"},
                                                 {45, "mm:ss"},
                                                 {46, "[h]:mm:ss"},
                                                 {47, "mm:ss.0"},
                                                 {48, "##0.0E+0"},
                                                 {49, "@"}};
    const auto it = f.find(id);
    return QLatin1String(it != f.end() ? it->second : "General");
}

// A formula as written in the file, without the prefix of functions newer than the format.
void StripFunctionPrefixes(QString& f)
{
    if (f.contains(QLatin1Char('_'))) // a quick look first: nearly no formula has one
        f.remove(QLatin1String("_xlfn."));
}
void StripFunctionPrefixes(QByteArray& f)
{
    if (f.contains('_'))
        f.replace("_xlfn.", "");
}

struct Styles {
    std::vector<std::uint32_t> xf; // cellXfs index -> our format index
};

Styles ReadStyles(const QByteArray& xml, Workbook& wb)
{
    Styles out;
    QHash<int, QString> numFmts;
    std::vector<Font> fonts;
    std::vector<Fill> fills;
    std::vector<Borders> borders;
    QXmlStreamReader x(xml);
    enum class In { None, Fonts, Fills, Borders, CellXfs } in = In::None;
    Font font;
    Fill fill;
    Borders border;
    BorderLine* side = nullptr;
    CellFormat cf;
    bool inXf = false;
    while (!x.atEnd()) {
        x.readNext();
        const auto name = x.name();
        if (x.isStartElement()) {
            const auto a = x.attributes();
            if (name == QLatin1String("numFmt"))
                numFmts.insert(a.value(QLatin1String("numFmtId")).toInt(),
                               a.value(QLatin1String("formatCode")).toString());
            else if (name == QLatin1String("fonts"))
                in = In::Fonts;
            else if (name == QLatin1String("fills"))
                in = In::Fills;
            else if (name == QLatin1String("borders"))
                in = In::Borders;
            else if (name == QLatin1String("cellXfs"))
                in = In::CellXfs;
            else if (name == QLatin1String("cellStyleXfs") || name == QLatin1String("dxfs"))
                in = In::None;
            else if (in == In::Fonts) {
                if (name == QLatin1String("font"))
                    font = Font{};
                else if (name == QLatin1String("b"))
                    font.bold = a.value(QLatin1String("val")) != QLatin1String("0");
                else if (name == QLatin1String("i"))
                    font.italic = a.value(QLatin1String("val")) != QLatin1String("0");
                else if (name == QLatin1String("u"))
                    font.underline = a.value(QLatin1String("val")) != QLatin1String("none");
                else if (name == QLatin1String("strike"))
                    font.strikeout = a.value(QLatin1String("val")) != QLatin1String("0");
                else if (name == QLatin1String("outline"))
                    font.outline = a.value(QLatin1String("val")) != QLatin1String("0");
                else if (name == QLatin1String("shadow"))
                    font.shadow = a.value(QLatin1String("val")) != QLatin1String("0");
                else if (name == QLatin1String("sz"))
                    font.size = int(std::lround(a.value(QLatin1String("val")).toDouble() * 20));
                else if (name == QLatin1String("name"))
                    font.name = a.value(QLatin1String("val")).toString();
                else if (name == QLatin1String("color"))
                    font.color = ParseColor(a, wb);
                else if (name == QLatin1String("charset"))
                    font.charset = a.value(QLatin1String("val")).toInt();
            } else if (in == In::Fills) {
                if (name == QLatin1String("fill"))
                    fill = Fill{};
                else if (name == QLatin1String("patternFill")) {
                    const auto t = a.value(QLatin1String("patternType"));
                    fill.pattern =
                        t == QLatin1String("solid") ? 1 : (t.isEmpty() || t == QLatin1String("none") ? 0 : 2);
                } else if (name == QLatin1String("fgColor"))
                    fill.foreground = ParseColor(a, wb);
                else if (name == QLatin1String("bgColor"))
                    fill.background = ParseColor(a, wb);
            } else if (in == In::Borders) {
                if (name == QLatin1String("border"))
                    border = Borders{};
                else if (name == QLatin1String("left") || name == QLatin1String("right") ||
                         name == QLatin1String("top") || name == QLatin1String("bottom")) {
                    side = name == QLatin1String("left")    ? &border.left
                           : name == QLatin1String("right") ? &border.right
                           : name == QLatin1String("top")   ? &border.top
                                                            : &border.bottom;
                    side->style = ParseBorderStyle(a.value(QLatin1String("style")));
                } else if (name == QLatin1String("color") && side)
                    side->color = ParseColor(a, wb);
            } else if (in == In::CellXfs) {
                if (name == QLatin1String("xf")) {
                    inXf = true;
                    cf = CellFormat{};
                    const int numId = a.value(QLatin1String("numFmtId")).toInt();
                    cf.numberFormat = numFmts.contains(numId) ? numFmts.value(numId) : BuiltinFormat(numId);
                    const size_t fi = a.value(QLatin1String("fontId")).toUInt();
                    const size_t fl = a.value(QLatin1String("fillId")).toUInt();
                    const size_t bi = a.value(QLatin1String("borderId")).toUInt();
                    if (fi < fonts.size())
                        cf.font = fonts[fi];
                    if (fl < fills.size())
                        cf.fill = fills[fl];
                    if (bi < borders.size())
                        cf.borders = borders[bi];
                } else if (name == QLatin1String("alignment") && inXf) {
                    const auto h = a.value(QLatin1String("horizontal"));
                    cf.alignment.horizontal = h == QLatin1String("left")               ? HAlign::Left
                                              : h == QLatin1String("center")           ? HAlign::Center
                                              : h == QLatin1String("right")            ? HAlign::Right
                                              : h == QLatin1String("fill")             ? HAlign::Fill
                                              : h == QLatin1String("justify")          ? HAlign::Justify
                                              : h == QLatin1String("centerContinuous") ? HAlign::CenterAcross
                                                                                       : HAlign::General;
                    const auto v = a.value(QLatin1String("vertical"));
                    cf.alignment.vertical = v == QLatin1String("top")      ? VAlign::Top
                                            : v == QLatin1String("center") ? VAlign::Center
                                                                           : VAlign::Bottom;
                    cf.alignment.wrap = a.value(QLatin1String("wrapText")) == QLatin1String("1");
                    const int rot = a.value(QLatin1String("textRotation")).toInt();
                    cf.alignment.orientation = rot > 90 && rot <= 180 ? 90 - rot : rot;
                } else if (name == QLatin1String("protection") && inXf) {
                    cf.locked = a.value(QLatin1String("locked")) != QLatin1String("0");
                    cf.hidden = a.value(QLatin1String("hidden")) == QLatin1String("1");
                }
            }
        } else if (x.isEndElement()) {
            if (in == In::Fonts && name == QLatin1String("font"))
                fonts.push_back(font);
            else if (in == In::Fills && name == QLatin1String("fill"))
                fills.push_back(fill);
            else if (in == In::Borders && name == QLatin1String("border"))
                borders.push_back(border);
            else if (in == In::CellXfs && name == QLatin1String("xf")) {
                out.xf.push_back(wb.formats().intern(cf));
                inXf = false;
            } else if (name == QLatin1String("fonts") || name == QLatin1String("fills") ||
                       name == QLatin1String("borders") || name == QLatin1String("cellXfs"))
                in = In::None;
        }
    }
    return out;
}

// A text as the format stores it: a character the XML cannot hold (a carriage return,
// a tab...) written "_x" and its four hexadecimal digits and "_"; "_x005F_" is the "_"
// of a text that holds such a sequence itself.
QString DecodeXString(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = escaped.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).sliced(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).sliced(from);
    return out;
}

// The shared texts; none when the part is missing. A part that is not well-formed is refused:
// its texts are not read as empty.
std::vector<QString> ReadSharedStrings(const QByteArray& xml)
{
    std::vector<QString> out;
    if (xml.isEmpty())
        return out;
    QXmlStreamReader x(xml);
    QString current;
    bool inSi = false, inRph = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.name() == QLatin1String("rPh")) {
                inRph = true;
            } else if (x.name() == QLatin1String("t") && inSi && !inRph) {
                current += x.readElementText();
            }
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("si")) {
                out.push_back(DecodeXString(current));
                inSi = false;
            } else if (x.name() == QLatin1String("rPh")) {
                inRph = false;
            }
        }
    }
    if (x.hasError())
        throw Error(ErrFileUnreadable, QStringLiteral("Damaged shared strings: %1").arg(x.errorString()));
    return out;
}

struct SheetEntry {
    QString name;
    QString target;
    bool hidden = false;
};

// A cell address "B12" as (row, col); (0, 0) when malformed.
CellRef ParseCellRef(QStringView s)
{
    const auto r = ParseRange(s);
    if (!r || r->row1 != r->row2 || r->col1 != r->col2)
        return {};
    return {r->row1, r->col1};
}

// Where a worksheet's <sheetData> element lies in the part: [begin, end); empty when none.
struct XlsxSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The local name of a tag name: "c" for "x:c".
QByteArrayView XmlLocalName(QByteArrayView name)
{
    // a name is a few bytes: looked at in place, cheaper than a search call per tag
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] == ':')
            return name.sliced(i + 1);
    return name;
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a name read from the file is this one.
bool Is(QByteArrayView v, std::string_view name)
{
    return v.size() == qsizetype(name.size()) && std::memcmp(v.data(), name.data(), name.size()) == 0;
}

// Each attribute of a start tag (the text between its name and '>') given to `take` as its name
// and value, up to the first malformed one.
template <typename Take> void ForEachXmlAttr(QByteArrayView attrs, Take take)
{
    qsizetype i = 0;
    const qsizetype n = attrs.size();
    while (i < n) {
        while (i < n && (IsXmlSpace(attrs[i]) || attrs[i] == '/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && attrs[i] != '=' && !IsXmlSpace(attrs[i]))
            ++i;
        const QByteArrayView name = attrs.sliced(nameStart, i - nameStart);
        while (i < n && (IsXmlSpace(attrs[i]) || attrs[i] == '='))
            ++i;
        if (i >= n || (attrs[i] != '"' && attrs[i] != '\''))
            break;
        const char quote = attrs[i++];
        const qsizetype valueStart = i;
        while (i < n && attrs[i] != quote)
            ++i;
        take(name, attrs.sliced(valueStart, i - valueStart));
        ++i;
    }
}

// The attributes of a start tag, split once: a row's are asked for several times.
class XmlAttrs {
public:
    explicit XmlAttrs(QByteArrayView attrs)
    {
        ForEachXmlAttr(attrs, [&](QByteArrayView name, QByteArrayView value) { attrs_.push_back({name, value}); });
    }

    // The value of the first attribute of that name; `found` tells an empty value from a missing one.
    QByteArrayView value(std::string_view name, bool* found = nullptr) const
    {
        for (const auto& [n, v] : attrs_)
            if (Is(n, name)) {
                if (found)
                    *found = true;
                return v;
            }
        if (found)
            *found = false;
        return {};
    }

private:
    QVarLengthArray<std::pair<QByteArrayView, QByteArrayView>, 8> attrs_;
};

// A cell's address, style and type (the first attribute of each name), taken in one pass over
// its attributes.
struct XlsxCellAttrs {
    QByteArrayView r, s, t;

    XlsxCellAttrs() = default;
    explicit XlsxCellAttrs(QByteArrayView attrs)
    {
        bool seen[3] = {};
        ForEachXmlAttr(attrs, [&](QByteArrayView name, QByteArrayView value) {
            if (name.size() != 1)
                return;
            const int i = name[0] == 'r' ? 0 : name[0] == 's' ? 1 : name[0] == 't' ? 2 : -1;
            if (i < 0 || seen[i])
                return;
            seen[i] = true;
            (i == 0 ? r : i == 1 ? s : t) = value;
        });
    }
};

// A whole number written in an attribute, read as Qt reads it (spaces around, a sign...): plain
// digits without a call into Qt. 0 when it is none.
int XlsxInt(QByteArrayView raw)
{
    int i = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), i);
    return ec == std::errc() && end == raw.data() + raw.size() ? i : raw.toInt();
}

// An index written in an attribute or a value (a shared text, a shared formula), read
// in place; none when it is not a whole number.
std::optional<std::uint32_t> XlsxIndex(QByteArrayView raw)
{
    raw = raw.trimmed();
    std::uint32_t i = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), i);
    if (ec != std::errc() || end != raw.data() + raw.size() || raw.isEmpty())
        return std::nullopt;
    return i;
}

// The character of a named entity ("gt" without '&' and ';'); 0 when none.
char NamedEntity(QByteArrayView name)
{
    static const std::pair<const char*, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, ch] : named)
        if (name == QByteArrayView(entity))
            return ch;
    return 0;
}

// XML character data as text: entities, character references, CDATA sections and line
// ends resolved as an XML reader does.
QString XmlText(QByteArrayView raw)
{
    if (std::none_of(raw.begin(), raw.end(), [](char c) { return c == '&' || c == '<' || c == '\r'; }))
        return QString::fromUtf8(raw);
    QString out;
    out.reserve(raw.size());
    qsizetype run = 0, i = 0;
    const auto flush = [&](qsizetype to) { out += QString::fromUtf8(raw.sliced(run, to - run)); };
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\r') {
            flush(i);
            out += QLatin1Char('\n');
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
            run = i;
        } else if (c == '&') {
            flush(i);
            const qsizetype semi = raw.indexOf(';', i);
            const QByteArrayView ent = raw.sliced(i + 1, (semi < 0 ? raw.size() : semi) - i - 1);
            const char named = NamedEntity(ent);
            if (named)
                out += QLatin1Char(named);
            else if (ent.startsWith('#')) {
                bool ok = false;
                const uint code = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X') ? ent.sliced(2).toUInt(&ok, 16)
                                                                                     : ent.sliced(1).toUInt(&ok, 10);
                const char32_t ucs = char32_t(code);
                if (ok)
                    out += QString::fromUcs4(&ucs, 1);
            }
            i = semi < 0 ? raw.size() : semi + 1;
            run = i;
        } else if (c == '<') {
            flush(i);
            static const QByteArrayView cdata("<![CDATA[");
            if (raw.sliced(i).startsWith(cdata)) {
                const qsizetype close = raw.indexOf("]]>", i);
                const qsizetype from = i + cdata.size(), to = close < 0 ? raw.size() : close;
                out += QString::fromUtf8(raw.sliced(from, to - from));
                i = close < 0 ? raw.size() : close + 3;
            } else {
                const qsizetype gt = raw.indexOf('>', i);
                i = gt < 0 ? raw.size() : gt + 1;
            }
            run = i;
        } else {
            ++i;
        }
    }
    flush(raw.size());
    return out;
}

// The same in UTF-8 into `out`, reusing its room: named entities ("&gt;") resolved in place,
// anything else through XmlText.
void XmlUtf8Into(QByteArrayView raw, QByteArray& out)
{
    out.resize(raw.size());
    char* const begin = out.data();
    char* to = begin;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '&') {
            const qsizetype semi = raw.indexOf(';', i);
            c = semi < 0 ? 0 : NamedEntity(raw.sliced(i + 1, semi - i - 1));
            i = semi;
        }
        if (c == 0 || c == '<' || c == '\r') {
            out = XmlText(raw).toUtf8();
            return;
        }
        *to++ = c;
    }
    out.truncate(to - begin);
}

// A formula's text in UTF-8 from its XML character data, without the prefix of functions newer
// than the format: the data itself when it holds no entity or markup (nearly every formula), else
// made in `room`.
QByteArrayView FormulaUtf8(QByteArrayView raw, QByteArray& room)
{
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> special{};
        for (const unsigned char c : {'&', '<', '\r', '_'})
            special[c] = true;
        return special;
    }();
    if (std::none_of(raw.begin(), raw.end(), [](char c) { return kSpecial[static_cast<unsigned char>(c)]; }))
        return raw;
    XmlUtf8Into(raw, room);
    StripFunctionPrefixes(room);
    return room;
}

// Where the start tag of a worksheet's <sheetData> element lies in the part; empty when
// none (or not yet there).
XlsxSpan FindXlsxSheetDataStart(QByteArrayView xml)
{
    qsizetype at = 0;
    while ((at = xml.indexOf('<', at)) >= 0) {
        if (xml.sliced(at).startsWith("<!--")) {
            const qsizetype close = xml.indexOf("-->", at);
            if (close < 0)
                return {};
            at = close + 3;
            continue;
        }
        qsizetype nameEnd = at + 1;
        while (nameEnd < xml.size() && !IsXmlSpace(xml[nameEnd]) && xml[nameEnd] != '>' && xml[nameEnd] != '/')
            ++nameEnd;
        const QByteArrayView name = xml.sliced(at + 1, nameEnd - at - 1);
        const qsizetype gt = xml.indexOf('>', nameEnd);
        if (gt < 0)
            return {};
        if (XmlLocalName(name) == QByteArrayView("sheetData"))
            return {at, gt + 1};
        at = gt + 1;
    }
    return {};
}

// The end tag of the element whose start tag is `start`: "</x:sheetData".
QByteArray XlsxEndTag(QByteArrayView xml, XlsxSpan start)
{
    qsizetype nameEnd = start.begin + 1;
    while (nameEnd < start.end && !IsXmlSpace(xml[nameEnd]) && xml[nameEnd] != '>' && xml[nameEnd] != '/')
        ++nameEnd;
    return "</" + xml.sliced(start.begin + 1, nameEnd - start.begin - 1).toByteArray();
}

// The end of the element closed by `close` ("</x:sheetData") in `xml`, past its '>'; -1 when
// it is not there.
qsizetype XlsxElementEnd(QByteArrayView xml, QByteArrayView close)
{
    for (qsizetype c = xml.indexOf(close); c >= 0; c = xml.indexOf(close, c + 1)) {
        qsizetype e = c + close.size();
        while (e < xml.size() && IsXmlSpace(xml[e]))
            ++e;
        if (e < xml.size() && xml[e] == '>')
            return e + 1;
    }
    return -1;
}

// The end of the last row closed in `xml` after `from` (past its "</row>"); -1 when none.
qsizetype LastXlsxRowEnd(QByteArrayView xml, qsizetype from)
{
    for (qsizetype at = xml.lastIndexOf("row>"); at > from; at = xml.lastIndexOf("row>", at - 1)) {
        const auto inName = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == '.';
        };
        qsizetype n = at;
        if (xml[n - 1] == ':') // a prefix
            for (--n; n > from && inName(xml[n - 1]);)
                --n;
        if (n - 2 >= from && xml[n - 1] == '/' && xml[n - 2] == '<')
            return at + 4;
    }
    return -1;
}

// Whether rows hold markup inside which a row's end tag may stand without ending a row (a
// comment, CDATA, an instruction), or the end tag of their element. Searched with memchr and
// by skipping: the rows are megabytes.
bool HoldsOtherMarkup(QByteArrayView rows, QByteArrayView endTag)
{
    for (const char c : {'!', '?'})
        for (qsizetype at = rows.indexOf(c); at >= 0; at = rows.indexOf(c, at + 1))
            if (at > 0 && rows[at - 1] == '<')
                return true;
    const std::boyer_moore_horspool_searcher searcher(endTag.begin(), endTag.end());
    return std::search(rows.begin(), rows.end(), searcher) != rows.end();
}

// The rows and cells of a worksheet (its <sheetData> element), read by hand: the bulk of a
// workbook, where a general XML reader costs more than everything else of the load.
class XlsxSheetData {
public:
    XlsxSheetData(Sheet& sheet, Workbook& wb, const Styles& styles, const std::vector<QString>& strings, int defaultRow)
        : sheet_(sheet), wb_(wb), styles_(styles), strings_(strings), defaultRow_(defaultRow), columns_(wb)
    {
    }

    // Reads the rows in `xml`, the element's content from where the last read stopped up to
    // the end of a row (or of the element).
    void read(QByteArrayView xml, bool& needsRecalc)
    {
        xml_ = xml;
        pos_ = 0;
        Tag tag;
        for (;;) {
            if (plainCell(needsRecalc))
                continue;
            if (!next(tag))
                break;
            if (tag.end)
                continue;
            if (Is(tag.name, "row"))
                row(XmlAttrs(tag.attrs));
            else if (Is(tag.name, "c"))
                cell(tag, needsRecalc);
        }
    }

private:
    struct Tag {
        QByteArrayView qname; // as written, with its prefix
        QByteArrayView name;  // local name
        QByteArrayView attrs;
        bool end = false;   // </name>
        bool empty = false; // <name/>
    };

    [[noreturn]] void damaged() const
    {
        throw Error(ErrFileUnreadable, QStringLiteral("Damaged sheet %1: malformed cell data").arg(sheet_.name()));
    }

    // Where the character next stands from `from`; -1 when nowhere.
    qsizetype find(char c, qsizetype from) const
    {
        if (from >= xml_.size())
            return -1;
        const void* at = std::memchr(xml_.data() + from, c, size_t(xml_.size() - from));
        return at ? static_cast<const char*>(at) - xml_.data() : -1;
    }

    // The next tag from the current position (comments and processing instructions skipped).
    bool next(Tag& tag)
    {
        for (;;) {
            const qsizetype lt = find('<', pos_);
            if (lt < 0)
                return false;
            const bool comment =
                lt + 3 < xml_.size() && xml_[lt + 1] == '!' && xml_[lt + 2] == '-' && xml_[lt + 3] == '-';
            if (comment || (lt + 1 < xml_.size() && xml_[lt + 1] == '?')) {
                const QByteArrayView close = comment ? QByteArrayView("-->") : QByteArrayView("?>");
                const qsizetype e = xml_.indexOf(close, lt);
                if (e < 0)
                    damaged();
                pos_ = e + close.size();
                continue;
            }
            const qsizetype gt = find('>', lt);
            if (gt < 0)
                damaged();
            qsizetype i = lt + 1;
            tag.end = i < gt && xml_[i] == '/';
            i += tag.end;
            const qsizetype nameStart = i;
            while (i < gt && !IsXmlSpace(xml_[i]) && xml_[i] != '/')
                ++i;
            tag.qname = xml_.sliced(nameStart, i - nameStart);
            tag.name = XmlLocalName(tag.qname);
            tag.empty = xml_[gt - 1] == '/';
            tag.attrs = xml_.sliced(i, gt - i - (tag.empty ? 1 : 0));
            pos_ = gt + 1;
            return true;
        }
    }

    // The raw content of the element whose start tag was just read, up to its end tag.
    QByteArrayView content(const Tag& start)
    {
        if (start.empty)
            return {};
        // plain text up to its own end tag, as nearly every value and formula
        if (const qsizetype lt = find('<', pos_); lt >= 0 && lt + 2 + start.qname.size() < xml_.size() &&
                                                  xml_[lt + 1] == '/' && xml_.sliced(lt + 2).startsWith(start.qname) &&
                                                  xml_[lt + 2 + start.qname.size()] == '>') {
            const QByteArrayView raw = xml_.sliced(pos_, lt - pos_);
            pos_ = lt + 3 + start.qname.size();
            return raw;
        }
        for (qsizetype c = xml_.indexOf("</", pos_); c >= 0; c = xml_.indexOf("</", c + 1)) {
            if (!xml_.sliced(c + 2).startsWith(start.qname))
                continue;
            qsizetype e = c + 2 + start.qname.size();
            while (e < xml_.size() && IsXmlSpace(xml_[e]))
                ++e;
            if (e < xml_.size() && xml_[e] == '>') {
                const QByteArrayView raw = xml_.sliced(pos_, c - pos_);
                pos_ = e + 1;
                // text only: markup inside (a tag left open) is damage, CDATA sections aside
                for (qsizetype lt = raw.indexOf('<'); lt >= 0; lt = raw.indexOf('<', lt + 1)) {
                    if (!raw.sliced(lt).startsWith("<![CDATA["))
                        damaged();
                    lt = raw.indexOf("]]>", lt);
                    if (lt < 0)
                        damaged();
                }
                return raw;
            }
        }
        damaged();
    }

    // The format of a cell or row of style `s` (as written).
    std::uint32_t format(QByteArrayView s) const
    {
        const size_t i = s.isEmpty() ? 0 : s.toUInt();
        return i < styles_.xf.size() ? styles_.xf[i] : 0;
    }

    void row(const XmlAttrs& a)
    {
        bool hasR = false, hasHt = false;
        const QByteArrayView rAttr = a.value("r", &hasR);
        const int r = hasR ? XlsxInt(rAttr) : nextRow_;
        nextRow_ = r + 1;
        if (r < 1 || r > MaxRows)
            return;
        LineInfo l;
        const QByteArrayView ht = a.value("ht", &hasHt);
        if (hasHt)
            l.size = int(std::lround(ht.toDouble() * 20));
        l.hidden = Is(a.value("hidden"), "1");
        if (Is(a.value("customFormat"), "1"))
            l.format = int(format(a.value("s")));
        if (l.size == defaultRow_)
            l.size = -1;
        if (!l.isDefault())
            VtsAccess::RowInfos(sheet_)[r] = l;
        const QByteArrayView spans = a.value("spans");
        const qsizetype colon = spans.indexOf(':');
        rowCells_ = colon >= 0 && spans.indexOf(':', colon + 1) < 0
                        ? std::clamp(XlsxInt(spans.sliced(colon + 1)) - XlsxInt(spans.first(colon)) + 1, 0, MaxCols)
                        : 0;
    }

    static CellRef cellName(QByteArrayView s)
    {
        int col = 0, row = 0;
        qsizetype i = 0;
        for (; i < s.size() && i < 3 && s[i] >= 'A' && s[i] <= 'Z'; ++i)
            col = col * 26 + (s[i] - 'A' + 1);
        const qsizetype digits = i;
        for (; i < s.size() && i - digits < 8 && s[i] >= '0' && s[i] <= '9'; ++i)
            row = row * 10 + (s[i] - '0');
        if (digits > 0 && i > digits && i == s.size() && s[digits] != '0')
            return CellRef{row, col}.isValid() ? CellRef{row, col} : CellRef{};
        return ParseCellRef(QString::fromUtf8(s)); // "$A$1", lower case...
    }

    static Value number(QByteArrayView raw)
    {
        const char* b = raw.data();
        const char* e = b + raw.size();
        const bool plain = b != e && ((*b >= '0' && *b <= '9') || *b == '.' ||
                                      (*b == '-' && e - b > 1 && ((b[1] >= '0' && b[1] <= '9') || b[1] == '.')));
        double d = 0;
        if (plain) {
            const auto [end, ec] = std::from_chars(b, e, d);
            if (ec == std::errc() && end == e)
                return Value::storedNumber(d);
        }
        const QString v = XmlText(raw);
        bool ok = false;
        d = v.toDouble(&ok);
        return ok ? Value::storedNumber(d) : Value::text(v);
    }

    struct SharedFormula {
        CellRef origin;
        QString text;
        std::vector<PlacedRef> refs;                 // placed once for all the cells sharing the formula
        bool placed = false;                         // the text parses
        std::shared_ptr<const CompiledFormula> code; // the origin's, shared by the others
    };
    struct ReadFormula {
        QByteArrayView text;                         // UTF-8: in the cell data, or in the reader's room
        std::shared_ptr<const CompiledFormula> code; // set when shared with the origin's
        SharedFormula* origin = nullptr;             // set on the cell that defines a shared formula
    };

    ReadFormula formula(const XmlAttrs& attrs, QByteArrayView raw, CellRef at)
    {
        ReadFormula f;
        // made in the room of the last cell's text, placed by then
        f.text = FormulaUtf8(raw, formulaText_);
        const std::optional<std::uint32_t> si = XlsxIndex(attrs.value("si"));
        if (Is(attrs.value("t"), "shared") && si)
            share(f, *si, at);
        return f;
    }

    // A formula shared down a range: the origin keeps its text, the other cells take it moved.
    void share(ReadFormula& f, std::uint32_t si, CellRef at)
    {
        if (!f.text.isEmpty()) {
            SharedFormula& shared = shared_[si];
            shared = SharedFormula{};
            shared.origin = at;
            shared.text = QString::fromUtf8(f.text);
            try {
                shared.refs = PlaceReferences(shared.text, wb_);
                shared.placed = true;
            } catch (const Error&) {
            }
            f.origin = &shared;
            return;
        }
        const auto found = shared_.find(si);
        if (found == shared_.end())
            return;
        const SharedFormula& shared = found->second;
        if (!shared.placed) {
            f.text = "#REF!";
            return;
        }
        // the same code as the origin's (references relative to the cell), unless a reference falls off the sheet
        bool refLost = false;
        formulaText_ =
            OffsetFormula(shared.text, shared.refs, at.row - shared.origin.row, at.col - shared.origin.col, &refLost)
                .toUtf8();
        f.text = formulaText_;
        if (!refLost)
            f.code = shared.code;
    }

    // The element `name` with no attributes written at the current position, as a cell's
    // content nearly always is: its raw text when it holds no markup (`<v/>` holds none), the
    // position past it. False, the position kept, for anything else.
    bool plainElement(char name, QByteArrayView& raw)
    {
        const qsizetype at = pos_;
        if (at + 3 >= xml_.size() || xml_[at] != '<' || xml_[at + 1] != name)
            return false;
        if (xml_[at + 2] == '/' && xml_[at + 3] == '>') {
            raw = {};
            pos_ = at + 4;
            return true;
        }
        if (xml_[at + 2] != '>')
            return false;
        const qsizetype lt = find('<', at + 3);
        if (lt < 0 || lt + 3 >= xml_.size() || xml_[lt + 1] != '/' || xml_[lt + 2] != name || xml_[lt + 3] != '>')
            return false;
        raw = xml_.sliced(at + 3, lt - at - 3);
        pos_ = lt + 4;
        return true;
    }

    // A cell's content when it is a formula without attributes and a value, either or both,
    // then the cell's end tag, all without prefixes: `v` and `f` read from it. False, the
    // position kept, for any other content (read tag by tag then).
    bool plainContent(QByteArrayView& v, bool& haveV, ReadFormula& f)
    {
        const qsizetype start = pos_;
        QByteArrayView formulaRaw, valueRaw;
        const bool haveF = plainElement('f', formulaRaw);
        const bool value = plainElement('v', valueRaw);
        if (pos_ + 3 >= xml_.size() || xml_[pos_] != '<' || xml_[pos_ + 1] != '/' || xml_[pos_ + 2] != 'c' ||
            xml_[pos_ + 3] != '>') {
            pos_ = start;
            return false;
        }
        pos_ += 4;
        if (haveF)
            f.text = FormulaUtf8(formulaRaw, formulaText_);
        v = valueRaw;
        haveV = value;
        return true;
    }

    // A cell of the usual shape at the current position, read in one pass: `<c` with an address,
    // a style and a type at most, each after one space and in double quotes, then its plain
    // content (plainContent). False, the position kept, for anything else (read tag by tag then).
    bool plainCell(bool& needsRecalc)
    {
        const qsizetype start = pos_, n = xml_.size();
        const char* const data = xml_.data();
        if (start + 3 > n || data[start] != '<' || data[start + 1] != 'c' || data[start + 2] != ' ')
            return false;
        XlsxCellAttrs attrs;
        bool seen[3] = {};
        qsizetype i = start + 2;
        for (; i < n && data[i] == ' '; ++i) {
            if (i + 4 >= n || data[i + 2] != '=' || data[i + 3] != '"')
                return false;
            const int k = data[i + 1] == 'r' ? 0 : data[i + 1] == 's' ? 1 : data[i + 1] == 't' ? 2 : -1;
            if (k < 0 || seen[k])
                return false;
            seen[k] = true;
            const qsizetype from = i + 4;
            for (i = from; i < n && data[i] != '"' && data[i] != '<' && data[i] != '>'; ++i) {
            }
            if (i >= n || data[i] != '"')
                return false;
            (k == 0 ? attrs.r : k == 1 ? attrs.s : attrs.t) = xml_.sliced(from, i - from);
        }
        if (i >= n || data[i] != '>')
            return false;
        pos_ = i + 1;
        QByteArrayView v;
        bool haveV = false;
        ReadFormula f;
        if (!plainContent(v, haveV, f)) {
            pos_ = start;
            return false;
        }
        if (const CellRef at = cellName(attrs.r); at.isValid())
            place(at, attrs, v, haveV, f, {}, needsRecalc);
        return true;
    }

    void cell(const Tag& c, bool& needsRecalc)
    {
        const XlsxCellAttrs attrs(c.attrs);
        const CellRef at = cellName(attrs.r);
        if (!at.isValid()) {
            if (!c.empty)
                content(c);
            return;
        }
        QByteArrayView v;
        ReadFormula f;
        QString inlineText;
        bool haveV = false;
        if (!c.empty && Is(c.qname, "c") && plainContent(v, haveV, f)) {
            // read without a tag search
        } else if (!c.empty) {
            Tag tag;
            for (;;) {
                if (!next(tag))
                    damaged();
                if (tag.end && Is(tag.name, "c"))
                    break;
                if (tag.end)
                    continue;
                if (Is(tag.name, "v")) {
                    v = content(tag);
                    haveV = true;
                } else if (Is(tag.name, "f")) {
                    const QByteArrayView raw = content(tag);
                    f = formula(XmlAttrs(tag.attrs), raw, at);
                } else if (Is(tag.name, "t")) {
                    inlineText += XmlText(content(tag));
                }
            }
        }
        place(at, attrs, v, haveV, f, inlineText, needsRecalc);
    }

    // The cell read at `at`: its value `v` (`haveV`: written, if empty), formula and inline text.
    void place(CellRef at, const XlsxCellAttrs& attrs, QByteArrayView v, bool haveV, ReadFormula& f,
               const QString& inlineText, bool& needsRecalc)
    {
        const QByteArrayView type = attrs.t;
        const std::uint32_t fmt = format(attrs.s);
        Value value;
        if (!f.text.isEmpty() && v.isEmpty()) {
            // an empty cached result (as some programs write every formula's): none, the formula is calculated
        } else if (Is(type, "s")) {
            const size_t i = XlsxIndex(v).value_or(0);
            value = Value::text(i < strings_.size() ? strings_[i] : QString());
        } else if (Is(type, "inlineStr")) {
            value = Value::text(DecodeXString(inlineText));
        } else if (Is(type, "str")) {
            value = Value::text(XmlText(v));
        } else if (Is(type, "b")) {
            value = Value::boolean(XmlText(v).trimmed() == QLatin1String("1"));
        } else if (Is(type, "e")) {
            value = Value::error(ParseErrorText(XmlText(v).trimmed()).value_or(CellError::Value));
        } else if (haveV) {
            value = number(v);
        }
        // cached results of other programs may be stale, and errors come as texts: recalculate
        if (!f.text.isEmpty())
            needsRecalc = true;
        if (const auto err = f.text.startsWith('#') ? ParseErrorText(QString::fromUtf8(f.text)) : std::nullopt;
            err && f.text.size() == ErrorText(*err).size()) {
            value = Value::error(*err); // an error constant
            f = {};
        }
        if (f.text.isEmpty() && value.isEmpty() && fmt == 0)
            return;
        auto& rows = VtsAccess::Rows(sheet_);
        const bool newRow = int(rows.size()) < at.row;
        FormulaCell* placed = VtsAccess::SetUncompiledCell(sheet_, at.row, at.col, value,
                                                           std::string_view(f.text.data(), size_t(f.text.size())), fmt);
        if (placed) {
            if (f.code)
                placed->code = std::move(f.code);
            else
                columns_.compile(*placed);
            if (f.origin)
                f.origin->code = placed->code;
        }
        if (newRow) // the row's cells sized once, from the columns the row spans
            rows[size_t(at.row - 1)].reserve(size_t(rowCells_));
    }

    QByteArrayView xml_;
    qsizetype pos_ = 0;
    Sheet& sheet_;
    Workbook& wb_;
    const Styles& styles_;
    const std::vector<QString>& strings_;
    int defaultRow_;
    int nextRow_ = 1;
    int rowCells_ = 0;                                        // the cells the current row spans
    std::unordered_map<std::uint32_t, SharedFormula> shared_; // by their index
    QByteArray formulaText_;                                  // the room formula texts are made in
    ColumnFormulas columns_;
};

// A worksheet part, read as it is inflated: the part before its rows as XML, its rows by hand
// a piece at a time (up to the end of the last row inflated), the rest as XML again. Only the
// rows not yet read are kept.
void ReadWorksheet(Package::Inflating& part, Sheet& sh, Workbook& wb, const Styles& styles,
                   const std::vector<QString>& strings, bool& needsRecalc)
{
    QByteArray in;
    bool whole = !part.more(in);
    XlsxSpan start = FindXlsxSheetDataStart(in);
    while (start.end == 0 && !whole) {
        whole = !part.more(in);
        start = FindXlsxSheetDataStart(in);
    }
    QXmlStreamReader x;
    x.addData(in.first(start.end ? start.begin : in.size()));
    PageSetup& ps = sh.pageSetup();
    bool prot = false, grid = true, headers = true;
    int zoom = 100, frozenRows = 0, frozenCols = 0, defaultRow = sh.defaultRowHeight(),
        defaultCol = sh.defaultColWidth();
    Selection sel;
    bool haveSel = false;
    const auto readElements = [&] {
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto name = x.name();
            const auto a = x.attributes();
            if (name == QLatin1String("dimension")) {
                // the rows held, sized once (a hint: a wrong one costs memory, nothing else)
                const auto r = ParseRange(a.value(QLatin1String("ref")));
                if (r && r->isValid())
                    VtsAccess::Rows(sh).reserve(size_t(r->row2));
            } else if (name == QLatin1String("sheetFormatPr")) {
                if (a.hasAttribute(QLatin1String("defaultRowHeight")))
                    defaultRow = int(std::lround(a.value(QLatin1String("defaultRowHeight")).toDouble() * 20));
                if (a.hasAttribute(QLatin1String("defaultColWidth")))
                    defaultCol = int(std::lround(a.value(QLatin1String("defaultColWidth")).toDouble() * 7 + 5)) * 15;
            } else if (name == QLatin1String("sheetView")) {
                grid = a.value(QLatin1String("showGridLines")) != QLatin1String("0");
                headers = a.value(QLatin1String("showRowColHeaders")) != QLatin1String("0");
                if (a.hasAttribute(QLatin1String("zoomScale")))
                    zoom = a.value(QLatin1String("zoomScale")).toInt();
            } else if (name == QLatin1String("pane")) {
                if (a.value(QLatin1String("state")).startsWith(QLatin1String("frozen"))) {
                    frozenCols = int(a.value(QLatin1String("xSplit")).toDouble());
                    frozenRows = int(a.value(QLatin1String("ySplit")).toDouble());
                }
            } else if (name == QLatin1String("selection")) {
                const CellRef active = ParseCellRef(a.value(QLatin1String("activeCell")));
                Selection s;
                s.areas.clear();
                for (const auto& part : a.value(QLatin1String("sqref")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    if (const auto r = ParseRange(part))
                        s.areas.push_back(*r);
                if (active.isValid() && !s.areas.empty()) {
                    s.active = active;
                    sel = s;
                    haveSel = true;
                }
            } else if (name == QLatin1String("col")) {
                const int c1 = a.value(QLatin1String("min")).toInt(),
                          c2 = std::min(a.value(QLatin1String("max")).toInt(), MaxCols);
                if (c1 < 1 || c2 < c1)
                    continue;
                const double width = a.value(QLatin1String("width")).toDouble();
                const bool hidden = a.value(QLatin1String("hidden")) == QLatin1String("1");
                for (int c = c1; c <= c2; ++c) {
                    LineInfo& l = VtsAccess::ColInfos(sh)[c];
                    if (a.hasAttribute(QLatin1String("width")) &&
                        a.value(QLatin1String("customWidth")) != QLatin1String("0"))
                        l.size = int(std::lround(width * 7)) * 15;
                    l.hidden = hidden;
                    const size_t style = a.value(QLatin1String("style")).toUInt();
                    if (style > 0 && style < styles.xf.size())
                        l.format = int(styles.xf[style]);
                    if (l.isDefault())
                        VtsAccess::ColInfos(sh).erase(c);
                }
            } else if (name == QLatin1String("sheetProtection")) {
                prot = a.value(QLatin1String("sheet")) == QLatin1String("1") ||
                       a.value(QLatin1String("sheet")) == QLatin1String("true");
            } else if (name == QLatin1String("printOptions")) {
                ps.printGridLines = a.value(QLatin1String("gridLines")) == QLatin1String("1");
                ps.printHeadings = a.value(QLatin1String("headings")) == QLatin1String("1");
                ps.centerHorizontally = a.value(QLatin1String("horizontalCentered")) == QLatin1String("1");
                ps.centerVertically = a.value(QLatin1String("verticalCentered")) == QLatin1String("1");
            } else if (name == QLatin1String("pageMargins")) {
                ps.marginLeft = a.value(QLatin1String("left")).toDouble();
                ps.marginRight = a.value(QLatin1String("right")).toDouble();
                ps.marginTop = a.value(QLatin1String("top")).toDouble();
                ps.marginBottom = a.value(QLatin1String("bottom")).toDouble();
                ps.marginHeader = a.value(QLatin1String("header")).toDouble();
                ps.marginFooter = a.value(QLatin1String("footer")).toDouble();
            } else if (name == QLatin1String("pageSetUpPr")) {
                ps.fitToPages = a.value(QLatin1String("fitToPage")) == QLatin1String("1");
            } else if (name == QLatin1String("pageSetup")) {
                ps.landscape = a.value(QLatin1String("orientation")) == QLatin1String("landscape");
                if (a.hasAttribute(QLatin1String("paperSize")))
                    ps.paperSize = a.value(QLatin1String("paperSize")).toInt();
                if (a.hasAttribute(QLatin1String("scale")))
                    ps.scale = a.value(QLatin1String("scale")).toInt();
                ps.fitWidth =
                    a.hasAttribute(QLatin1String("fitToWidth")) ? a.value(QLatin1String("fitToWidth")).toInt() : 1;
                ps.fitHeight =
                    a.hasAttribute(QLatin1String("fitToHeight")) ? a.value(QLatin1String("fitToHeight")).toInt() : 1;
                if (a.hasAttribute(QLatin1String("firstPageNumber")))
                    ps.firstPageNumber = a.value(QLatin1String("firstPageNumber")).toInt();
                ps.leftToRight = a.value(QLatin1String("pageOrder")) == QLatin1String("overThenDown");
            } else if (name == QLatin1String("oddHeader")) {
                ps.header = x.readElementText();
            } else if (name == QLatin1String("oddFooter")) {
                ps.footer = x.readElementText();
            } else if (name == QLatin1String("rowBreaks") || name == QLatin1String("colBreaks")) {
                const bool rows = name == QLatin1String("rowBreaks");
                while (!x.atEnd() && !(x.isEndElement() && (x.name() == QLatin1String("rowBreaks") ||
                                                            x.name() == QLatin1String("colBreaks")))) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == QLatin1String("brk"))
                        (rows ? ps.rowBreaks : ps.colBreaks)
                            .push_back(x.attributes().value(QLatin1String("id")).toInt() + 1);
                }
            }
        }
    };
    readElements();
    if (start.end) {
        XlsxSheetData rows(sh, wb, styles, strings, defaultRow);
        const bool empty = in[start.end - 2] == '/';
        // a piece ends after a row closed; one with other markup (comments, CDATA...) waits for the whole part
        const QByteArray endTag = XlsxEndTag(in, start);
        in.remove(0, start.end);
        for (bool inPieces = !empty; !whole;) {
            if (const qsizetype to = inPieces ? LastXlsxRowEnd(in, 0) : -1; to > 0) {
                const QByteArrayView piece = QByteArrayView(in).first(to);
                if (HoldsOtherMarkup(piece, endTag)) {
                    inPieces = false;
                } else {
                    rows.read(piece, needsRecalc);
                    in.remove(0, to);
                }
            }
            whole = !part.more(in);
        }
        const qsizetype end = empty ? 0 : XlsxElementEnd(in, endTag);
        if (end < 0)
            throw Error(ErrFileUnreadable, QStringLiteral("Damaged sheet %1: unclosed cell data").arg(sh.name()));
        rows.read(QByteArrayView(in).first(end), needsRecalc);
        x.addData(in.sliced(end));
        readElements();
    }
    if (x.hasError())
        throw Error(ErrFileUnreadable, QStringLiteral("Damaged sheet %1: %2").arg(sh.name(), x.errorString()));
    if (!ps.fitToPages) {
        ps.fitWidth = 0;
        ps.fitHeight = 0;
    }
    VtsAccess::SetView(sh, prot, grid, headers, headers, std::clamp(zoom, 10, 400),
                       std::clamp(frozenRows, 0, MaxRows - 1), std::clamp(frozenCols, 0, MaxCols - 1),
                       std::max(1, frozenRows + 1), std::max(1, frozenCols + 1), defaultRow, defaultCol);
    if (haveSel)
        VtsAccess::SelectionOf(sh) = sel;
}

QString ResolveTarget(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

void ReadXlsx(Workbook& target, const QString& path)
{
    Package pkg(path);
    const QByteArray workbookXml = pkg.read(QStringLiteral("xl/workbook.xml"));
    if (workbookXml.isEmpty())
        UnreadablePackage(path, QStringLiteral("no workbook part"));
    // relationships: id -> part
    QHash<QString, QString> rels;
    {
        QXmlStreamReader x(pkg.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                rels.insert(x.attributes().value(QLatin1String("Id")).toString(),
                            ResolveTarget(x.attributes().value(QLatin1String("Target")).toString()));
        }
    }
    std::vector<SheetEntry> entries;
    struct NameEntry {
        QString name, definition;
        int localSheet = -1;
    };
    std::vector<NameEntry> names;
    int activeTab = 0;
    {
        QXmlStreamReader x(workbookXml);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto a = x.attributes();
            if (x.name() == QLatin1String("sheet")) {
                SheetEntry e;
                e.name = a.value(QLatin1String("name")).toString();
                for (const auto& attr : a)
                    if (attr.name() == QLatin1String("id"))
                        e.target = rels.value(attr.value().toString());
                entries.push_back(e);
            } else if (x.name() == QLatin1String("workbookView")) {
                activeTab = a.value(QLatin1String("activeTab")).toInt();
            } else if (x.name() == QLatin1String("definedName")) {
                NameEntry n;
                n.name = a.value(QLatin1String("name")).toString();
                if (a.hasAttribute(QLatin1String("localSheetId")))
                    n.localSheet = a.value(QLatin1String("localSheetId")).toInt();
                n.definition = x.readElementText();
                StripFunctionPrefixes(n.definition);
                names.push_back(n);
            }
        }
        if (x.hasError())
            UnreadablePackage(path, x.errorString());
    }
    if (entries.empty())
        UnreadablePackage(path, QStringLiteral("no sheet"));
    Workbook wb;
    VtsAccess::BeginLoad(wb);
    VtsAccess::SetSettings(wb, target.formatSettings());
    const Styles styles = ReadStyles(pkg.read(QStringLiteral("xl/styles.xml")), wb);
    const std::vector<QString> strings = ReadSharedStrings(pkg.read(QStringLiteral("xl/sharedStrings.xml")));
    auto& sheets = VtsAccess::Sheets(wb);
    sheets.clear();
    for (const SheetEntry& e : entries) {
        if (!Workbook::IsValidSheetName(e.name) || wb.findSheet(e.name))
            UnreadablePackage(path, QStringLiteral("invalid sheet name \"%1\"").arg(e.name));
        sheets.push_back(std::make_unique<Sheet>(wb, e.name));
    }
    bool needsRecalc = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        Package::Inflating part(pkg, entries[i].target);
        ReadWorksheet(part, *sheets[i], wb, styles, strings, needsRecalc);
    }
    for (const NameEntry& n : names) {
        Sheet* scope =
            n.localSheet >= 0 && size_t(n.localSheet) < sheets.size() ? sheets[size_t(n.localSheet)].get() : nullptr;
        if (n.name.startsWith(QLatin1String("_xlnm."), Qt::CaseInsensitive)) {
            if (!scope)
                continue;
            // print area and print titles
            try {
                for (const RefInfo& r : FormulaReferences(n.definition, wb)) {
                    PageSetup& ps = scope->pageSetup();
                    if (n.name.compare(QLatin1String("_xlnm.Print_Area"), Qt::CaseInsensitive) == 0)
                        ps.printArea = r.range();
                    else if (r.kind == RefInfo::Kind::Rows) {
                        ps.titleRow1 = r.range().row1;
                        ps.titleRow2 = r.range().row2;
                    } else if (r.kind == RefInfo::Kind::Cols) {
                        ps.titleCol1 = r.range().col1;
                        ps.titleCol2 = r.range().col2;
                    }
                }
            } catch (const Error&) {
            }
            continue;
        }
        try {
            wb.defineName(n.name, n.definition, scope ? wb.sheetNumber(scope) : 0);
        } catch (const Error&) {
            // a name this engine cannot hold is left out
        }
    }
    VtsAccess::SetCalc(wb, std::clamp(activeTab + 1, 1, wb.sheetCount()), true, true, false, 100, 0.001);
    VtsAccess::EndLoad(wb, needsRecalc);
    VtsAccess::Adopt(target, wb);
}

} // namespace sheet
