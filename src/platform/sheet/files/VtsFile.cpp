// Our own workbook file (.VTS): "ZVTS", a format version, then the workbook compressed.
#include "platform/sheet/files/ColumnFormulas.h"
#include "platform/sheet/files/FileAccess.h"
#include "platform/sheet/files/Files.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QtEndian>

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace sheet {

namespace {

// Writes a workbook to one compressed file and reads it back. WriteVts serializes the model
// through a QDataStream into memory, packs it and replaces the file at commit. ReadVts checks the
// head in OpenVts, then ReadVtsBody pulls fields from a VtsInflater, which unpacks as it is read;
// cell records bypass the QDataStream through VtsCellReader, both sharing the inflater's one
// position. Each Write helper has a Read counterpart that must take the same fields in the same
// order and widths, since nothing in the stream names them. Damage ends in Unreadable, before the
// target workbook is touched.
constexpr char kMagic[4] = {'Z', 'V', 'T', 'S'};
// Version 2 adds the font outline and shadow flags after the formats, and each sheet's row
// and column counts after the names; version 1 files read with plain fonts and full sheets.
// Charts come last, when there are any, after everything a reader of an earlier program reads,
// which skips them.
constexpr quint16 kVersion = 2;
constexpr quint64 MaxDeflateRatio = 1032;

// Outline and shadow are left out here on purpose: WriteVts puts them after the whole format list,
// so the layout of a font stays the one version 1 files have. Fonts of drawing objects pass
// through here too.
QDataStream& operator<<(QDataStream& s, const Font& f)
{
    return s << f.name << qint32(f.size) << f.bold << f.italic << f.underline << f.strikeout << quint32(f.color)
             << qint32(f.charset);
}
QDataStream& operator>>(QDataStream& s, Font& f)
{
    // Fixed-width locals take the values first, so the bytes consumed match what was written
    // whatever the width of the Font members.
    qint32 size, charset;
    quint32 color;
    s >> f.name >> size >> f.bold >> f.italic >> f.underline >> f.strikeout >> color >> charset;
    f.size = size;
    f.color = color;
    f.charset = charset;
    return s;
}

void WriteFormat(QDataStream& s, const CellFormat& f)
{
    s << f.font << quint8(f.alignment.horizontal) << quint8(f.alignment.vertical) << f.alignment.wrap
      << qint32(f.alignment.orientation) << qint32(f.fill.pattern) << quint32(f.fill.foreground)
      << quint32(f.fill.background);
    // The order left, right, top, bottom is part of the format; ReadFormat walks the same list.
    for (const BorderLine* b : {&f.borders.left, &f.borders.right, &f.borders.top, &f.borders.bottom})
        s << quint8(b->style) << quint32(b->color);
    s << f.numberFormat << f.locked << f.hidden;
}

CellFormat ReadFormat(QDataStream& s)
{
    CellFormat f;
    quint8 h, v;
    qint32 orient, pattern;
    quint32 fore, back;
    s >> f.font >> h >> v >> f.alignment.wrap >> orient >> pattern >> fore >> back;
    f.alignment.horizontal = HAlign(h);
    f.alignment.vertical = VAlign(v);
    f.alignment.orientation = orient;
    f.fill = {pattern, fore, back};
    for (BorderLine* b : {&f.borders.left, &f.borders.right, &f.borders.top, &f.borders.bottom}) {
        quint8 st;
        quint32 c;
        s >> st >> c;
        b->style = LineStyle(st);
        b->color = c;
    }
    s >> f.numberFormat >> f.locked >> f.hidden;
    return f;
}

// One type byte, then a payload that depends on it: none for an empty cell, 8 bytes for a number,
// a length and UTF-16 units for a text, 1 byte for a boolean or an error. VtsCellReader::read
// decodes exactly this, so the two change together.
void WriteValue(QDataStream& s, const Value& v)
{
    s << quint8(v.type());
    switch (v.type()) {
    case Value::Type::Empty: break;
    case Value::Type::Number: s << v.asNumber(); break;
    case Value::Type::Text: s << v.asText(); break;
    case Value::Type::Boolean: s << v.asBoolean(); break;
    case Value::Type::Error: s << quint8(v.asError()); break;
    }
}

[[noreturn]] void Unreadable(const QString& path)
{
    throw Error(ErrFileUnreadable, QStringLiteral("The workbook file is damaged or not a workbook: %1").arg(path));
}

// A count of records of at least `recordBytes` bytes each; a count that the
// bytes left cannot hold marks the stream corrupt and gives 0.
quint32 ReadCount(QDataStream& s, qint64 recordBytes)
{
    quint32 n = 0;
    s >> n;
    // The product is taken in 64 bits, so a large count cannot wrap. Example: a count of 1000
    // cells at 15 bytes needs 15000 bytes; with 14000 left the stream is marked corrupt and the
    // caller's loop runs zero times. On a VtsInflater the bytes left are those of the declared
    // unpacked size.
    if (s.status() == QDataStream::Ok && qint64(n) * recordBytes > s.device()->bytesAvailable()) {
        s.setStatus(QDataStream::ReadCorruptData);
        return 0;
    }
    return n;
}

void WriteLines(QDataStream& s, const LineInfos& lines)
{
    s << quint32(lines.size());
    for (const auto& [i, l] : lines)
        s << qint32(i) << qint32(l.size) << l.hidden << qint32(l.format) << l.heading;
}

void ReadLines(QDataStream& s, LineInfos& lines, quint32 formatCount)
{
    // Smallest record: index, size and format at 4 bytes each, 1 for the hidden flag and 4 for the
    // heading, 17 together.
    const quint32 n = ReadCount(s, 17);
    for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        qint32 i, size, format;
        LineInfo l;
        s >> i >> size >> l.hidden >> format >> l.heading;
        l.size = size;
        // The format is still an index into the file's own list. One outside it becomes -1, no
        // format, because ReadVtsBody later uses each value from 0 up as an index into its format
        // map without another check.
        l.format = format >= 0 && quint32(format) < formatCount ? format : -1;
        // A line index met twice keeps the later record.
        lines[i] = l;
    }
}

void WriteRange(QDataStream& s, const Range& r)
{
    s << qint32(r.row1) << qint32(r.col1) << qint32(r.row2) << qint32(r.col2);
}

Range ReadRange(QDataStream& s)
{
    qint32 a, b, c, d;
    s >> a >> b >> c >> d;
    return {a, b, c, d};
}

void WriteInts(QDataStream& s, const std::vector<int>& v)
{
    s << quint32(v.size());
    for (int x : v)
        s << qint32(x);
}

std::vector<int> ReadInts(QDataStream& s)
{
    const quint32 n = ReadCount(s, 4);
    std::vector<int> v;
    // Grown one by one and stopped at the first failed read, so a broken stream does not fill the
    // list with leftovers.
    for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        qint32 x;
        s >> x;
        v.push_back(x);
    }
    return v;
}

// Texts as QDataStream writes a QStringList, their count bounded by the bytes left.
QStringList ReadTexts(QDataStream& s)
{
    // An empty or null text still takes its 4-byte length, hence 4 bytes as the least a record can
    // need.
    const quint32 n = ReadCount(s, 4);
    QStringList texts;
    for (quint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        QString t;
        s >> t;
        texts.append(t);
    }
    return texts;
}

void WritePage(QDataStream& s, const PageSetup& p)
{
    s << p.landscape << qint32(p.paperSize) << p.marginLeft << p.marginRight << p.marginTop << p.marginBottom
      << p.marginHeader << p.marginFooter << qint32(p.scale) << qint32(p.fitWidth) << qint32(p.fitHeight)
      << p.fitToPages << p.centerHorizontally << p.centerVertically << p.printGridLines << p.printHeadings
      << p.blackAndWhite << p.leftToRight << qint32(p.firstPageNumber) << p.header << p.footer;
    // The print area, titles and breaks follow the header and footer texts; ReadPage depends on
    // this order, the break lists being of variable length.
    WriteRange(s, p.printArea);
    s << qint32(p.titleRow1) << qint32(p.titleRow2) << qint32(p.titleCol1) << qint32(p.titleCol2);
    WriteInts(s, p.rowBreaks);
    WriteInts(s, p.colBreaks);
}

PageSetup ReadPage(QDataStream& s)
{
    PageSetup p;
    qint32 paper, scale, fw, fh, first, t1, t2, t3, t4;
    s >> p.landscape >> paper >> p.marginLeft >> p.marginRight >> p.marginTop >> p.marginBottom >> p.marginHeader >>
        p.marginFooter >> scale >> fw >> fh >> p.fitToPages >> p.centerHorizontally >> p.centerVertically >>
        p.printGridLines >> p.printHeadings >> p.blackAndWhite >> p.leftToRight >> first >> p.header >> p.footer;
    p.paperSize = paper;
    p.scale = scale;
    p.fitWidth = fw;
    p.fitHeight = fh;
    p.firstPageNumber = first;
    p.printArea = ReadRange(s);
    s >> t1 >> t2 >> t3 >> t4;
    p.titleRow1 = t1;
    p.titleRow2 = t2;
    p.titleCol1 = t3;
    p.titleCol2 = t4;
    p.rowBreaks = ReadInts(s);
    p.colBreaks = ReadInts(s);
    return p;
}

// The part common to all objects. A chart's source range and type are not written here but by
// WriteChart, so the layout of ordinary objects stays unchanged.
void WriteObject(QDataStream& s, const DrawingObject& o)
{
    s << qint32(o.id) << qint32(o.kind) << o.name << o.x1 << o.y1 << o.x2 << o.y2 << o.text << quint32(o.lineColor)
      << qint32(o.lineStyle) << qint32(o.lineWeight) << quint32(o.fillColor) << qint32(o.checked) << o.items
      << qint32(o.selectedItem) << o.picture << o.font << o.visible;
}

DrawingObject ReadObject(QDataStream& s)
{
    DrawingObject o;
    qint32 id, kind, style, weight, checked, selected;
    quint32 line, fill;
    s >> id >> kind >> o.name >> o.x1 >> o.y1 >> o.x2 >> o.y2 >> o.text >> line >> style >> weight >> fill >> checked;
    // The items were written as a QStringList; they are read through ReadTexts so that their count
    // is checked against the bytes left.
    o.items = ReadTexts(s);
    s >> selected >> o.picture >> o.font >> o.visible;
    o.id = id;
    // Clamped so that the cast yields a kind from 1 to 7 whatever the file says: 0 becomes 1 and
    // 12 becomes 7.
    o.kind = DrawingObject::Kind(std::clamp(kind, 1, 7));
    o.lineColor = line;
    o.lineStyle = style;
    o.lineWeight = weight;
    o.fillColor = fill;
    o.checked = checked;
    o.selectedItem = selected;
    return o;
}

// Decides whether WriteVts adds the chart section at all; without charts the body ends after the
// row and column counts, which the reader recognizes by being at its end.
bool HasCharts(const Workbook& wb)
{
    for (int n = 1; n <= wb.sheetCount(); ++n)
        if (std::ranges::count(wb.sheet(n).objects(), DrawingObject::Kind::Chart, &DrawingObject::kind) > 0)
            return true;
    return false;
}

// A chart, with its place among its sheet's objects.
void WriteChart(QDataStream& s, const DrawingObject& o, size_t place)
{
    // The place is the index in the sheet's full object list, charts included, which is what lets
    // ReadCharts restore the stacking order.
    WriteObject(s, o);
    s << quint32(place);
    WriteRange(s, o.source);
    s << qint32(o.chartType);
}

void ReadCharts(QDataStream& s, std::vector<DrawingObject>& objects)
{
    const quint32 charts = ReadCount(s, 1);
    for (quint32 k = 0; k < charts && s.status() == QDataStream::Ok; ++k) {
        DrawingObject o = ReadObject(s);
        quint32 place;
        qint32 type;
        s >> place;
        o.source = ReadRange(s);
        s >> type;
        o.kind = DrawingObject::Kind::Chart;
        o.chartType = DrawingObject::ChartType(std::clamp(type, 1, 2));
        // Charts arrive in ascending place, so each insertion lands at its final index. Example:
        // for A, chart, B, chart the list holds A, B; inserting at 1 gives A, chart, B and then at
        // 3 restores the original. A place past the end is appended.
        objects.insert(objects.begin() + std::min<qint64>(place, qint64(objects.size())), std::move(o));
    }
}

// The workbook's bytes unpacked from the file as they are read, a piece at a time: the whole
// unpacked workbook, several times the file, is never held. Its size is the one the file
// declares; a stream that unpacks to anything else, or whose checksum differs, is damaged.
// The stream is a zlib one, unpacked by the ISA-L inflater (twice as fast as zlib's).
class VtsInflater : public QIODevice {
public:
    VtsInflater(QFile& file, quint64 size, const QString& path)
        : file_(file), size_(size), path_(path), zip_(std::make_unique<inflate_state>())
    {
        isal_inflate_init(zip_.get());
        // Set after the init call, which resets the state. It makes the inflater expect the zlib
        // header and check the trailer that qCompress produces.
        zip_->crc_flag = IGZIP_ZLIB;
        // Unbuffered is essential: need() and the QDataStream take turns on the same bytes. A
        // buffer in QIODevice would read ahead and VtsCellReader would then start too far on.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    VtsInflater(const VtsInflater&) = delete;
    VtsInflater& operator=(const VtsInflater&) = delete;

    bool isSequential() const override { return true; }
    // Counts down from the declared size, not from what has been unpacked so far. ReadCount,
    // textBytes and the stream's atEnd() rely on it.
    qint64 bytesAvailable() const override { return qint64(size_ - taken_); }

    // `n` unpacked bytes in a row, valid until the next call; nullptr when the workbook ends first.
    const char* need(qint64 n)
    {
        // Refusing early keeps a request from growing the buffer past what the workbook can still
        // hold.
        if (quint64(n) > size_ - taken_)
            return nullptr;
        while (end_ - begin_ < n)
            if (!fill(n))
                return nullptr;
        // The pointer goes into out_, which the next fill may shift or reallocate, hence its short
        // life. It does not consume anything: the caller follows with advance().
        return out_.data() + begin_;
    }
    // Moves indexes alone, so a pointer just obtained from need() stays good. `n` must not exceed
    // the bytes that need() or fill() made available.
    void advance(qint64 n)
    {
        begin_ += n;
        taken_ += quint64(n);
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, bytesAvailable());
        for (qint64 done = 0; done < n;) {
            // Refills when nothing waits; if the stream ends early the short count makes the
            // QDataStream report a failed read.
            if (begin_ == end_ && !fill(1))
                return done;
            const qint64 k = std::min(n - done, end_ - begin_);
            std::memcpy(data + done, out_.data() + begin_, size_t(k));
            advance(k);
            done += k;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Unpacks more, so that at least `n` bytes wait; false at the end of the stream.
    bool fill(qint64 n)
    {
        // The unread tail moves to the front so that the whole rest of the buffer is free;
        // otherwise a request near its end might never fit.
        if (begin_ > 0) {
            std::memmove(out_.data(), out_.data() + begin_, size_t(end_ - begin_));
            end_ -= begin_;
            begin_ = 0;
        }
        // room for what is asked, grown only as far as bytes really come
        const qint64 room = std::max<qint64>({kPiece, n, qint64(out_.size())});
        // The cap of one byte over the declared size leaves room for a surplus byte to show up.
        // Example: with 5000 declared, the buffer is 5001 bytes, and a stream giving 5001 is
        // caught by the check below. For a large workbook the first call makes 262144 bytes, and a
        // later text of 1000000 bytes grows it to that size.
        if (qint64(out_.size()) < room)
            out_.resize(size_t(std::min<qint64>(std::max(room, 2 * qint64(out_.size())), qint64(size_) + 1)));
        while (end_ < qint64(out_.size()) && !done_) {
            if (zip_->avail_in == 0) {
                in_.resize(kPiece);
                const qint64 got = file_.read(in_.data(), kPiece);
                // The file ran out before the final block was finished: a truncated file.
                if (got <= 0)
                    Unreadable(path_);
                zip_->next_in = reinterpret_cast<std::uint8_t*>(in_.data());
                zip_->avail_in = std::uint32_t(got);
            }
            // Set anew on each pass, because the shift or resize above may have moved the buffer.
            zip_->next_out = reinterpret_cast<std::uint8_t*>(out_.data() + end_);
            zip_->avail_out = std::uint32_t(qint64(out_.size()) - end_);
            const int status = isal_inflate(zip_.get());
            // The inflater lowers avail_out as it writes, so the new end is the buffer size less
            // the room left.
            end_ = qint64(out_.size()) - qint64(zip_->avail_out);
            done_ = zip_->block_state == ISAL_BLOCK_FINISH;
            // Errors are negative codes, but the request for a dictionary is a positive one and
            // needs its own test.
            if (status < ISAL_DECOMP_OK || status == ISAL_NEED_DICT) // damaged, or packed with a dictionary
                Unreadable(path_);
            // Stops once the request is met; what was unpacked beyond it waits for the following
            // reads.
            if (end_ - begin_ >= n)
                break;
        }
        // Bytes already handed out plus those waiting give the total unpacked so far. It may never
        // pass the declared size, and must equal it once the stream is finished.
        if (taken_ + quint64(end_ - begin_) > size_ || (done_ && taken_ + quint64(end_ - begin_) != size_))
            Unreadable(path_);
        return end_ - begin_ >= n;
    }

    // Used both as the size of one read from the file and as the least room for unpacked bytes,
    // subject to the cap in fill().
    static constexpr qint64 kPiece = 256 * 1024;
    QFile& file_;
    const quint64 size_; // declared by the file
    quint64 taken_ = 0;  // bytes of the workbook read
    // Held by reference, like the file: both must outlive the inflater. In ReadVts the file is
    // declared before it and so is destroyed after it.
    const QString& path_;
    std::unique_ptr<inflate_state> zip_; // large: not on the stack
    bool done_ = false;
    QByteArray in_;
    std::vector<char> out_;
    qint64 begin_ = 0, end_ = 0; // the unpacked bytes not yet read
};

// The cell records of a sheet, read straight from the unpacked bytes (the bulk of a file,
// where a QDataStream read per field costs more than the rest of the load).
class VtsCellReader {
public:
    VtsCellReader(VtsInflater& in, const QString& path) : in_(in), path_(path) {}

    // Mirrors the cell loop of WriteVts. Failures throw rather than set the QDataStream's status,
    // so the calling loop has no status to test. Range checks on row, column and format are left
    // to the caller.
    void read(qint32& row, qint16& col, quint32& format, Value& value, QString& formula)
    {
        // row, column, format and value type in one piece
        const char* head = bytes(11);
        row = qint32(qFromBigEndian<quint32>(head));
        col = qint16(qFromBigEndian<quint16>(head + 4));
        format = qFromBigEndian<quint32>(head + 6);
        switch (Value::Type(quint8(head[10]))) {
        case Value::Type::Empty: value = {}; break;
        // The double travels as its 64 bits in big-endian order; they are put in native order
        // first and then reinterpreted, not converted.
        case Value::Type::Number: value = Value::storedNumber(std::bit_cast<double>(take<quint64>())); break;
        case Value::Type::Text: value = Value::text(text()); break;
        case Value::Type::Boolean: value = Value::boolean(take<quint8>() != 0); break;
        case Value::Type::Error: {
            const quint8 e = take<quint8>();
            // A code outside the known errors, such as 0, still gives an error cell, with
            // CellError::Value, instead of failing the load.
            value = Value::error(e >= 1 && e <= quint8(CellError::NA) ? CellError(e) : CellError::Value);
            break;
        }
        default: Unreadable(path_);
        }
        // The formula text closes each record. A cell without one comes out empty here, which
        // SetUncompiledCell takes as no formula.
        readText(formula);
    }

private:
    // The next `n` bytes, valid until the next read.
    const char* bytes(qint64 n)
    {
        const char* at = in_.need(n);
        if (!at)
            Unreadable(path_);
        // Advancing before the caller looks at the bytes is fine, as it changes the position and
        // not the buffer.
        in_.advance(n);
        return at;
    }
    template <class T> T take() { return qFromBigEndian<T>(bytes(qint64(sizeof(T)))); }
    // A QString as QDataStream writes it: its byte count (all ones: a null string), UTF-16
    // big-endian. Answers the byte count, which the bytes left must hold before any room is
    // made for it; false for a null string.
    bool textBytes(quint32& bytes)
    {
        bytes = take<quint32>();
        if (bytes == 0xFFFFFFFF) {
            bytes = 0;
            return false;
        }
        // UTF-16 units are two bytes, so an odd count is damage. Example: the text AB has the
        // count 4, followed by 00 41 00 42.
        if ((bytes & 1) || qint64(bytes) > in_.bytesAvailable())
            Unreadable(path_);
        return true;
    }
    QString text()
    {
        quint32 bytes = 0;
        if (!textBytes(bytes))
            return {};
        // Left uninitialized because copyText either overwrites each unit or throws.
        QString out(qsizetype(bytes / 2), Qt::Uninitialized);
        copyText(bytes, out);
        return out;
    }
    // Into `out`, reusing its room (a null string read as an empty one).
    void readText(QString& out)
    {
        quint32 bytes = 0;
        // The answer is ignored since a null string also sets the count to 0, which resizes `out`
        // to empty.
        textBytes(bytes);
        out.resize(qsizetype(bytes / 2));
        copyText(bytes, out);
    }
    void copyText(quint32 bytes, QString& out)
    {
        if (bytes == 0)
            return;
        const char* at = in_.need(qint64(bytes));
        if (!at)
            Unreadable(path_);
        qFromBigEndian<char16_t>(at, bytes / 2, out.data());
        in_.advance(qint64(bytes));
    }

    VtsInflater& in_;
    const QString& path_;
};

} // namespace

// Looks at the first four bytes alone, so a damaged workbook or one of a newer version still
// answers true and fails later in ReadVts. A file that cannot be opened or is shorter answers
// false.
bool IsVtsFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(4) == QByteArray(kMagic, 4);
}

void WriteVts(const Workbook& wbc, const QString& path)
{
    Workbook& wb = const_cast<Workbook&>(wbc);
    QByteArray body;
    {
        QDataStream s(&body, QIODevice::WriteOnly);
        // Pinned here and in ReadVtsBody to the same value, so the encoding does not shift with
        // the Qt version in use. Changing one side alone would break reading.
        s.setVersion(QDataStream::Qt_6_4);
        s << qint32(wb.currentSheet()) << wb.showTabs() << wb.autoRecalc() << wb.iterationEnabled()
          << qint32(wb.maxIterations()) << wb.maxChange();
        for (int i = 1; i <= 56; ++i)
            s << quint32(wb.paletteColor(i));
        s << quint32(wb.formats().size());
        // The position in this list is what cells and lines store as their format.
        for (quint32 i = 0; i < wb.formats().size(); ++i)
            WriteFormat(s, wb.formats().at(i));
        // Bit 0 is the outline and bit 1 the shadow, so a font with both gives 3.
        for (quint32 i = 0; i < wb.formats().size(); ++i)
            s << quint8(wb.formats().at(i).font.outline | (wb.formats().at(i).font.shadow << 1));
        s << qint32(wb.sheetCount());
        for (int n = 1; n <= wb.sheetCount(); ++n) {
            Sheet& sh = wb.sheet(n);
            s << sh.name() << qint32(sh.defaultRowHeight()) << qint32(sh.defaultColWidth()) << sh.isProtected()
              << sh.showGrid() << sh.showRowHeaders() << sh.showColHeaders() << qint32(sh.zoom())
              << qint32(sh.frozenRows()) << qint32(sh.frozenCols()) << qint32(sh.topRow()) << qint32(sh.leftCol());
            const Selection& sel = sh.selection();
            s << quint32(sel.areas.size());
            for (const Range& r : sel.areas)
                WriteRange(s, r);
            s << qint32(sel.active.row) << qint32(sel.active.col);
            WritePage(s, sh.pageSetup());
            WriteLines(s, sh.rowInfos());
            WriteLines(s, sh.colInfos());
            const auto& rows = VtsAccess::Rows(std::as_const(sh));
            // The reader needs the number of records before the first one, so the cells are
            // counted in a pass of their own.
            quint32 count = 0;
            for (const auto& cells : rows)
                count += quint32(cells.size());
            s << count;
            for (size_t r = 0; r < rows.size(); ++r)
                for (const Cell& c : rows[r]) {
                    // A cell knows its column but not its row, which comes from the position in
                    // the list: index 0 is row 1.
                    s << qint32(r + 1) << qint16(c.col) << quint32(c.format);
                    WriteValue(s, c.value);
                    // A null string marks a cell without formula and costs just its 4-byte length.
                    s << (c.formula ? c.formula->text() : QString());
                }
            const auto charts = std::ranges::count(sh.objects(), DrawingObject::Kind::Chart, &DrawingObject::kind);
            // Charts are taken out of this count as well as of the loop below; the two must agree
            // or the reader loses its place.
            s << quint32(sh.objects().size() - size_t(charts));
            for (const DrawingObject& o : sh.objects())
                if (o.kind != DrawingObject::Kind::Chart)
                    WriteObject(s, o);
            s << qint32(VtsAccess::NextObjectId(std::as_const(sh)));
        }
        s << qint32(wb.nameCount());
        for (int i = 0; i < wb.nameCount(); ++i) {
            const DefinedName& dn = wb.nameAt(i);
            // Scope 0 stands for a name of the whole workbook, otherwise it is the number of the
            // sheet, counted from 1.
            s << dn.name << qint32(dn.scope ? wb.sheetNumber(dn.scope) : 0) << dn.definition;
        }
        for (int n = 1; n <= wb.sheetCount(); ++n)
            s << qint32(wb.sheet(n).rowCount()) << qint32(wb.sheet(n).colCount());
        if (HasCharts(wb))
            for (int n = 1; n <= wb.sheetCount(); ++n) {
                const std::vector<DrawingObject>& objects = wb.sheet(n).objects();
                // Once the section exists each sheet has a count, 0 included, because ReadCharts
                // is called for sheet after sheet.
                s << quint32(std::ranges::count(objects, DrawingObject::Kind::Chart, &DrawingObject::kind));
                for (size_t k = 0; k < objects.size(); ++k)
                    if (objects[k].kind == DrawingObject::Kind::Chart)
                        WriteChart(s, objects[k], k);
            }
    }
    // QSaveFile writes to a temporary file and replaces the old one on commit, so a failed save
    // leaves the previous workbook in place. It also remembers write errors, which is why commit()
    // is where they are tested.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(ErrFileUnwritable, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    QDataStream head(&file);
    head.writeRawData(kMagic, 4);
    head << kVersion;
    // qCompress puts the unpacked size, 4 bytes big-endian, before the zlib stream. OpenVts reads
    // that size at offset 6.
    const QByteArray packed = qCompress(body, 6);
    file.write(packed);
    if (!file.commit())
        throw Error(ErrFileUnwritable, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

namespace {

// The file's format version and the unpacked size of the workbook it holds, read from its head;
// the packed workbook follows.
quint16 OpenVts(QFile& file, const QString& path, quint64& unpackedSize)
{
    if (!file.open(QIODevice::ReadOnly))
        throw Error(ErrFileUnreadable,
                    QCoreApplication::translate("sheet", "Cannot open %1: %2").arg(path, file.errorString()));
    // Four bytes of magic, two of version and four of unpacked size. After this read the file
    // stands at the start of the zlib stream, where VtsInflater picks it up.
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith(QByteArrayView(kMagic, 4)))
        Unreadable(path);
    const quint16 version = qFromBigEndian<quint16>(head.constData() + 4);
    if (version > kVersion)
        throw Error(ErrFileTooNew, QStringLiteral("The workbook %1 was written by a newer version").arg(path));
    // The packed body starts with its unpacked size: no deflate stream unpacks
    // to more than 1032 times its own size.
    unpackedSize = qFromBigEndian<quint32>(head.constData() + 6);
    // Example: a file of 506 bytes has 500 after magic and version, so up to 516000 unpacked bytes
    // are believed and a declared 600000 is refused before unpacking.
    if (unpackedSize == 0 || unpackedSize > quint64(file.size() - 6) * MaxDeflateRatio)
        Unreadable(path);
    return version;
}

// Reads the unpacked workbook into `wb`.
void ReadVtsBody(Workbook& wb, VtsInflater& body, quint16 version, const FormatSettings& settings, const QString& path)
{
    QDataStream s(&body);
    s.setVersion(QDataStream::Qt_6_4);
    // Matched by EndLoad at the very end. An exception in between skips that, which does no harm
    // because ReadVts then discards this workbook.
    VtsAccess::BeginLoad(wb);
    qint32 current, maxIter;
    bool tabs, autoCalc, iter;
    double maxChange;
    s >> current >> tabs >> autoCalc >> iter >> maxIter >> maxChange;
    // texts follow the program's separators, not those of the machine that wrote the file
    VtsAccess::SetSettings(wb, settings);
    for (int i = 0; i < 56; ++i) {
        quint32 c;
        s >> c;
        // Index 0 here is color 1 of the writer's loop, which counts from 1 to 56.
        VtsAccess::Palette(wb)[size_t(i)] = c;
    }
    const quint32 formatCount = ReadCount(s, 1);
    // A count of 0 is refused too: each cell must name a format below this count.
    if (s.status() != QDataStream::Ok || formatCount == 0)
        Unreadable(path);
    std::vector<CellFormat> formats;
    for (quint32 i = 0; i < formatCount && s.status() == QDataStream::Ok; ++i)
        formats.push_back(ReadFormat(s));
    // Read before the formats are interned, so that outline and shadow are part of what is
    // interned.
    if (version >= 2)
        for (CellFormat& f : formats) {
            quint8 flags = 0;
            s >> flags;
            f.font.outline = flags & 1;
            f.font.shadow = flags & 2;
        }
    // Maps a format's index in the file to its index in this workbook, which need not be the same.
    // Cells and lines go through it.
    std::vector<std::uint32_t> formatMap;
    for (const CellFormat& f : formats)
        formatMap.push_back(wb.formats().intern(f));
    qint32 sheetCount;
    s >> sheetCount;
    if (s.status() != QDataStream::Ok || sheetCount < 1 || sheetCount > 10000)
        Unreadable(path);
    // sheets first, so that formulas find the sheets they name
    auto& sheets = VtsAccess::Sheets(wb);
    // Emptied so that the list ends up with the file's sheets alone, in the file's order.
    sheets.clear();
    // Declared outside the loops so that the formula's room is reused from cell to cell.
    Value value;
    QString formula;
    for (int n = 0; n < sheetCount && s.status() == QDataStream::Ok; ++n) {
        QString name;
        qint32 defRow, defCol, zoom, fr, fc, top, left;
        bool prot, grid, rh, ch;
        s >> name >> defRow >> defCol >> prot >> grid >> rh >> ch >> zoom >> fr >> fc >> top >> left;
        if (!Workbook::IsValidSheetName(name) || wb.findSheet(name))
            Unreadable(path);
        sheets.push_back(std::make_unique<Sheet>(wb, name));
        Sheet& sh = *sheets.back();
        // View settings out of range are pulled into it rather than refused: a zoom of 1000
        // becomes 400. The frozen limits leave at least one row and one column unfrozen.
        VtsAccess::SetView(sh, prot, grid, rh, ch, std::clamp(zoom, 10, 400), std::clamp(fr, 0, MaxRows - 1),
                           std::clamp(fc, 0, MaxCols - 1), std::clamp(top, 1, MaxRows), std::clamp(left, 1, MaxCols),
                           std::max(0, defRow), std::max(0, defCol));
        const quint32 areas = ReadCount(s, 16);
        Selection sel;
        // Whatever a new Selection starts with is dropped, so the areas come from the file alone.
        sel.areas.clear();
        for (quint32 a = 0; a < areas && a < 10000 && s.status() == QDataStream::Ok; ++a) {
            const Range r = ReadRange(s);
            if (r.isValid())
                sel.areas.push_back(r);
        }
        qint32 ar, ac;
        s >> ar >> ac;
        sel.active = {ar, ac};
        // Without a valid area and a valid active cell the sheet keeps the selection it was
        // created with.
        if (!sel.areas.empty() && sel.active.isValid())
            VtsAccess::SelectionOf(sh) = sel;
        sh.pageSetup() = ReadPage(s);
        ReadLines(s, VtsAccess::RowInfos(sh), formatCount);
        ReadLines(s, VtsAccess::ColInfos(sh), formatCount);
        for (auto* lines : {&VtsAccess::RowInfos(sh), &VtsAccess::ColInfos(sh)})
            for (auto& [i, l] : *lines)
                if (l.format >= 0)
                    l.format = int(formatMap[size_t(l.format)]);
        // 11 bytes of head and 4 for the formula's length: an empty cell without formula takes 15.
        const quint32 count = ReadCount(s, 15);
        // Tested before the cells because VtsCellReader goes around `s` and would read on despite
        // a failure recorded there.
        if (s.status() != QDataStream::Ok)
            Unreadable(path);
        // on the last sheet, every sheet a formula may name exists: compiled as read
        const bool lastSheet = n == sheetCount - 1;
        VtsCellReader cells(body, path);
        ColumnFormulas columns(wb);
        for (quint32 k = 0; k < count; ++k) {
            qint32 row;
            qint16 col;
            quint32 format;
            cells.read(row, col, format, value, formula);
            // Must precede the call below, which uses the row and column to place the cell and the
            // format to index the map.
            if (row < 1 || row > MaxRows || col < 1 || col > MaxCols || format >= formatCount)
                Unreadable(path);
            FormulaCell* f = VtsAccess::SetUncompiledCell(sh, row, col, value, QStringView(formula), formatMap[format]);
            if (f && lastSheet)
                columns.compile(*f);
        }
        const quint32 objects = ReadCount(s, 1);
        for (quint32 k = 0; k < objects && s.status() == QDataStream::Ok; ++k)
            VtsAccess::Objects(sh).push_back(ReadObject(s));
        qint32 nextId;
        s >> nextId;
        VtsAccess::NextObjectId(sh) = nextId;
    }
    if (s.status() != QDataStream::Ok)
        Unreadable(path);
    // the formulas of the other sheets compiled once every sheet they may name exists
    for (const auto& sheet : sheets)
        if (sheet != sheets.back()) {
            // The last sheet is skipped, since its formulas were compiled while its cells were
            // read.
            ColumnFormulas columns(wb);
            for (auto& cells : VtsAccess::Rows(*sheet))
                for (Cell& cell : cells)
                    if (cell.formula)
                        columns.compile(*cell.formula);
        }
    // Two text lengths and the scope, 4 bytes each, give 12 as the smallest record.
    const quint32 names = ReadCount(s, 12);
    for (quint32 i = 0; i < names && s.status() == QDataStream::Ok; ++i) {
        QString name, def;
        qint32 scope;
        s >> name >> scope >> def;
        try {
            wb.defineName(name, def, scope);
        } catch (const Error&) {
            // A name the workbook refuses is reported as a damaged file instead of being dropped
            // silently.
            Unreadable(path);
        }
    }
    if (version >= 2)
        for (int n = 1; n <= wb.sheetCount() && s.status() == QDataStream::Ok; ++n) {
            qint32 rows, cols;
            s >> rows >> cols;
            wb.sheet(n).setRowCount(rows);
            wb.sheet(n).setColCount(cols);
        }
    // Version 2 files without charts end here, so the section is looked for only when bytes
    // remain.
    if (version >= 2 && !s.atEnd())
        for (int n = 1; n <= wb.sheetCount() && s.status() == QDataStream::Ok; ++n)
            ReadCharts(s, VtsAccess::Objects(wb.sheet(n)));
    if (s.status() != QDataStream::Ok)
        Unreadable(path);
    // Applied after the sheets are in place, since the current sheet is clamped to their number.
    VtsAccess::SetCalc(wb, std::clamp(current, 1, wb.sheetCount()), tabs, autoCalc, iter, maxIter, maxChange);
    // With false no full recalculation is left pending, so the cached values from the file stand.
    VtsAccess::EndLoad(wb, false);
}

} // namespace

void ReadVts(Workbook& target, const QString& path)
{
    Workbook wb; // read aside, so a damaged file leaves the target as it was
    {
        // The inner block closes the file and frees the inflater's buffers before the loaded
        // workbook is adopted.
        QFile file(path);
        quint64 size = 0;
        const quint16 version = OpenVts(file, path, size);
        VtsInflater body(file, size, path);
        ReadVtsBody(wb, body, version, target.formatSettings(), path);
    }
    // Reached when nothing above threw, so the target changes after a complete read or not at all.
    VtsAccess::Adopt(target, wb);
}

} // namespace sheet
