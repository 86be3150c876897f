// Delimited text written from one sheet of a workbook.
#include "platform/sheet/Entry.h"
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/NumberDigits.h"
#include "platform/sheet/Workbook.h"

#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#endif

namespace sheet {

namespace {

// The UTF-8 bytes of the fields of a range, separated and quoted, written on to `flush` a
// buffer at a time (when it passes kFlushBytes, and once at the end).
class DelimitedLines {
public:
    DelimitedLines(const Sheet& sheet, QChar separator, bool asShown, QByteArrayView lineEnd,
                   std::function<void(QByteArrayView)> flush)
        : sheet_(sheet), settings_(sheet.workbook().formatSettings()), separator_(QString(separator).toUtf8()),
          asShown_(asShown), lineEnd_(lineEnd), flush_(std::move(flush))
    {
        const char16_t point = settings_.decimalSeparator.unicode();
        pointByte_ = point < 0x80 ? char(point) : 0;
        out_.reserve(kFlushBytes + 4096);
    }

    // Each line of the range from its first row and column, line break included.
    void write(const Range& range)
    {
        range_ = range;
        row_ = range.row1;
        col_ = range.col1;
        sheet_.visitCells(range, [&](int r, const Cell& cell) {
            endRows(r);
            for (; col_ < cell.col; ++col_)
                put(separator_);
            field(r, cell);
        });
        endRows(range.row2 + 1);
        flush_(out_);
        out_.clear();
    }

private:
    static constexpr qsizetype kFlushBytes = 1 << 20;

    // Closes rows up to `untilRow`, padding each with separators to the last column.
    void endRows(int untilRow)
    {
        for (; row_ < untilRow; ++row_, col_ = range_.col1) {
            for (; col_ < range_.col2; ++col_)
                put(separator_);
            put(lineEnd_);
            if (out_.size() >= kFlushBytes) {
                flush_(out_);
                out_.clear();
            }
        }
    }

    void field(int row, const Cell& cell)
    {
        if (asShown_) {
            append(sheet_.text(row, cell.col).toUtf8(), false);
            return;
        }
        const Value& v = cell.value;
        if (v.isNumber() && std::isfinite(v.asNumber()) && pointByte_) {
            // numbers, nearly every field, written in place without a text between
            char digits[NumberDigitsRoom];
            char* const end = NumberDigits(v.asNumber(), digits);
            if (pointByte_ != '.')
                std::replace(digits, end, '.', pointByte_);
            // of digits, signs, 'E' and the decimal separator, only the last may need quotes
            const QByteArrayView field(digits, end - digits);
            if (separator_.size() == 1 && separator_[0] == pointByte_ && field.contains(pointByte_))
                append(field, true);
            else
                put(field);
            return;
        }
        const QString text = Evaluator::ToText(v, settings_);
        // a text that would read back as a number, date or error keeps its quotes
        const bool keepText = v.isText() && !ParseEntry(text, settings_).isText();
        append(text.toUtf8(), keepText);
    }

    // The field as written: quoted when it holds the separator, a quote or a line break, or
    // when `quote` asks for it.
    void append(QByteArrayView text, bool quote)
    {
        quote = quote || text.contains(separator_) || text.contains('"') || text.contains('\n') || text.contains('\r');
        if (!quote) {
            put(text);
            return;
        }
        out_ += '"';
        for (const char c : text) {
            if (c == '"')
                out_ += '"';
            out_ += c;
        }
        out_ += '"';
    }

    void put(QByteArrayView text) { out_.append(text.data(), size_t(text.size())); }

    const Sheet& sheet_;
    const FormatSettings& settings_;
    const QByteArray separator_;
    const bool asShown_;
    const QByteArrayView lineEnd_;
    const std::function<void(QByteArrayView)> flush_;
    char pointByte_ = 0; // the decimal separator when it is one byte
    std::string out_;    // cheaper to append to than a QByteArray
    Range range_;
    int row_ = 0;
    int col_ = 0;
};

// The values of a range as lines written to `write` in order, made by up to four threads a block
// of rows each in turn: the digits of the numbers are most of the cost of a long file. A helper
// keeps at most two blocks made ahead of their turn.
void WriteValueLines(const Sheet& sheet, QChar separator, const Range& range,
                     const std::function<void(QByteArrayView)>& write)
{
    constexpr int kCellsPerBlock = 1 << 15;
    constexpr size_t kBlocksAhead = 2;
    constexpr unsigned kMostThreads = 4;
    const int rowsPerBlock = std::max(1, kCellsPerBlock / std::max(1, range.colCount()));
    const int blocks = (range.rowCount() + rowsPerBlock - 1) / rowsPerBlock;
    const auto block = [&](int b) {
        const int first = range.row1 + b * rowsPerBlock;
        return Range{first, range.col1, std::min(range.row2, first + rowsPerBlock - 1), range.col2};
    };
    DelimitedLines ours(sheet, separator, false, "\r\n", write);
    const int threads = std::min(int(std::clamp(std::thread::hardware_concurrency(), 2u, kMostThreads)), blocks);
    if (threads < 2) {
        ours.write(range);
        return;
    }
    // block b is made by thread b % threads: this one when 0, else helper b % threads - 1
    const int helpers = threads - 1;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::deque<std::string>> made(static_cast<size_t>(helpers)); // each helper's blocks in order
    bool stop = false;
    std::exception_ptr failed;
    std::vector<std::thread> others;
    const auto join = qScopeGuard([&] {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : others)
            t.join();
    });
    for (int h = 0; h < helpers; ++h)
        others.emplace_back([&, h] {
            std::deque<std::string>& mine = made[size_t(h)];
            try {
                std::string text;
                DelimitedLines theirs(sheet, separator, false, "\r\n",
                                      [&](QByteArrayView lines) { text.append(lines.data(), size_t(lines.size())); });
                for (int b = h + 1; b < blocks; b += threads) {
                    theirs.write(block(b));
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stop || mine.size() < kBlocksAhead; });
                    if (stop)
                        return;
                    mine.push_back(std::move(text));
                    text.clear();
                    changed.notify_all();
                }
            } catch (...) {
                const std::lock_guard lock(mutex);
                failed = std::current_exception();
                changed.notify_all();
            }
        });
    for (int b = 0; b < blocks; ++b) {
        if (b % threads == 0) {
            ours.write(block(b));
            continue;
        }
        std::deque<std::string>& theirs = made[size_t(b % threads - 1)];
        std::string text;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return failed || !theirs.empty(); });
            if (theirs.empty())
                std::rethrow_exception(failed);
            text = std::move(theirs.front());
            theirs.pop_front();
        }
        changed.notify_all();
        write(text);
    }
}

// Starts writing a written part of the file to the disk, without waiting for it.
void StartWriteback(int handle, qint64 from, qint64 bytes)
{
#ifdef __linux__
    ::sync_file_range(handle, from, bytes, SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
    (void)from;
    (void)bytes;
#endif
}

} // namespace

QString DelimitedText(const Sheet& sheet, const Range& range, QChar separator)
{
    QByteArray text;
    DelimitedLines(sheet, separator, true, "\n", [&](QByteArrayView lines) { text.append(lines); }).write(range);
    return QString::fromUtf8(text);
}

void WriteCsv(const Workbook& workbook, const QString& path, const CsvOptions& options)
{
    const Sheet& sheet = workbook.sheet(options.sheet ? options.sheet : workbook.currentSheet());
    const QChar separator = options.separator.isNull() ? DefaultCsvSeparator(workbook.formatSettings().decimalSeparator)
                                                       : options.separator;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(ErrFileUnwritable, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    file.write("\xEF\xBB\xBF");
    // A large file goes on to the disk as it is made: the flush to disk before it takes its name
    // then waits for its last part only.
    constexpr qint64 kWritebackBytes = qint64(1) << 20;
    qint64 onItsWay = 0;
    const auto write = [&](QByteArrayView lines) {
        file.write(lines.data(), lines.size());
        if (file.pos() - onItsWay >= kWritebackBytes && file.flush()) {
            StartWriteback(file.handle(), onItsWay, file.pos() - onItsWay);
            onItsWay = file.pos();
        }
    };
    const Range all{1, 1, sheet.lastRow(), sheet.lastCol()};
    if (sheet.lastRow() > 0 && options.asShown)
        DelimitedLines(sheet, separator, true, "\r\n", write).write(all);
    else if (sheet.lastRow() > 0)
        WriteValueLines(sheet, separator, all, write);
    if (!file.commit())
        throw Error(ErrFileUnwritable, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace sheet
