#include "platform/dao/OlderFormat.h"

#include "platform/dao/BulkWrites.h"
#include "platform/dao/Connection.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Internal.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/dao/Values.h"
#include "platform/shell/Folders.h"

#include <mdbtools.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dao {

using namespace detail;

namespace {

// The first page: a page type, then the engine's name, then its version.
constexpr int kSignatureOffset = 4;
constexpr int kVersionOffset = 0x14;
constexpr QByteArrayView kJetSignature = "Standard Jet DB";
constexpr QByteArrayView kAceSignature = "Standard ACE DB";
// The newest version the reader knows (the 2019 one).
constexpr quint32 kNewestVersion = MDB_VER_ACCDB_2019;
// The position of a row on its page, without the row's flags.
constexpr int kRowOffsetMask = 0x1fff;
// The reader's buffer for a value of the catalog and the tables' definitions.
constexpr size_t kDefinitionBytes = 4096;
// A text value at most, in bytes once in UTF-8 with its end: 255 characters of
// three bytes at most; a longer one (a damaged file) is cut, still too long for
// any text field. Small enough to come from the allocator's per-thread cache.
constexpr size_t kTextBytes = 1024;
// A stored text's bytes give at most three bytes of UTF-8 each.
constexpr size_t kUtf8PerStoredByte = 3;
// The length of a memo or picture value, under the flags of its header.
constexpr quint32 kLongValueLengthMask = 0x3fffffff;

std::function<void(const QString&)>& Conversion()
{
    static std::function<void(const QString&)> convert;
    return convert;
}

struct Header {
    bool older = false;
    quint32 version = 0;
};

Header ReadHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray start = file.read(kVersionOffset + 4);
    if (start.size() < kVersionOffset + 4)
        return {};
    const QByteArrayView name(start.constData() + kSignatureOffset, kJetSignature.size() + 1);
    const bool jet = name.startsWith(kJetSignature) && name.back() == '\0';
    const bool ace = name.startsWith(kAceSignature) && name.back() == '\0';
    if (!jet && !ace)
        return {};
    return {true, qFromLittleEndian<quint32>(start.constData() + kVersionOffset)};
}

struct HandleCloser {
    void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;
using TablePointer = std::unique_ptr<MdbTableDef, TableFreer>;

// Opens an older-format file for reading, or fails as ReadOlderFormatFile says.
Handle OpenOlderFile(const QString& source)
{
    const Header header = ReadHeader(source);
    if (!header.older)
        Fail(3049, {source});
    // A later variant numbers itself on; a number no variant has is damage.
    constexpr quint32 kHighestVersionNumber = 0xFF;
    if (header.version > kHighestVersionNumber)
        Fail(3049, {source});
    if (header.version > kNewestVersion)
        Fail(3343, {source});
    Handle handle(mdb_open(QFile::encodeName(source).constData(), MDB_NOFLAGS));
    if (!handle)
        Fail(3049, {source});
    mdb_set_bind_size(handle.get(), kDefinitionBytes);
    // A catalog that does not read: in the newer variants, the pages of a base
    // protected by a password are enciphered; in the others, damage.
    if (!mdb_read_catalog(handle.get(), MDB_TABLE))
        Fail(header.version >= MDB_VER_ACCDB_2007 ? 3031 : 3049, {source});
    return handle;
}

// A field of the older file, its type and the properties its rules take in ours.
struct Column {
    MdbColumn* column = nullptr;
    DataType type = dbText;
    int size = 0;
    bool allowZeroLength = false;
    bool textAsStored = false;       // a text read from its stored bytes when they are its characters
    bool mayBreakRule = true;        // a value read may break a rule of the field (see MayBreakRule)
    std::vector<char> pictureBuffer; // the reader's chunks of a picture field
};

DataType TypeOf(const MdbColumn& column)
{
    switch (column.col_type) {
    case MDB_BOOL: return dbBoolean;
    case MDB_BYTE: return dbByte;
    case MDB_INT: return dbInteger;
    case MDB_LONGINT:
    case MDB_COMPLEX: return dbLong;
    case MDB_MONEY: return dbCurrency;
    case MDB_FLOAT: return dbSingle;
    case MDB_DOUBLE:
    case MDB_NUMERIC: return dbDouble;
    case MDB_DATETIME: return dbDate;
    case MDB_TEXT:
    case MDB_REPID: return dbText;
    case MDB_MEMO: return dbMemo;
    default: return dbLongBinary; // binary and picture fields
    }
}

// False when no value of the column breaks a rule of its field: the integers and doubles
// read fit their fields' ranges, and a binary field's only rule is its type.
bool MayBreakRule(const MdbColumn& column)
{
    switch (column.col_type) {
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DATETIME: return true;
    default: return false;
    }
}

// Characters of a text field: the later variants store two bytes a character.
int TextSize(const MdbHandle& mdb, const MdbColumn& column)
{
    constexpr int kGuidCharacters = 38;
    constexpr int kLongestText = 255;
    if (column.col_type == MDB_REPID)
        return kGuidCharacters;
    const int size = mdb.f->jet_version == MDB_VER_JET3 ? column.col_size : column.col_size / 2;
    return std::clamp(size, 1, kLongestText);
}

// True when the reader gives texts in UTF-8 from the file's own character set, as it
// does unless the environment names others (see TextAsStored).
bool ReaderConvertsAsStored()
{
    return !qEnvironmentVariableIsSet("MDBICONV") && !qEnvironmentVariableIsSet("MDB_JET3_CHARSET");
}

bool PropertyIsYes(const MdbColumn& column, const char* name)
{
    const char* value = mdb_col_get_prop(&column, name);
    return value && qstricmp(value, "yes") == 0;
}

// A default value the file gives as an expression: a literal kept, anything
// computed (Date(), Now()...) left out.
QVariant DefaultOf(const MdbColumn& column, DataType type)
{
    const char* property = mdb_col_get_prop(&column, "DefaultValue");
    if (!property)
        return {};
    QString text = QString::fromUtf8(property).trimmed();
    if (text.startsWith(u'='))
        text = text.mid(1).trimmed();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    if (type == dbBoolean) {
        const QString word = text.toLower();
        if (word == u"yes" || word == u"true" || word == u"on")
            return -1;
        if (word == u"no" || word == u"false" || word == u"off")
            return 0;
    }
    bool isNumber = false;
    const double number = text.toDouble(&isNumber); // locale-free
    if (!isNumber)
        return {};
    if (type == dbText || type == dbMemo)
        return text;
    return type == dbDate || type == dbLongBinary ? QVariant() : QVariant(number);
}

std::vector<Column> ReadColumns(MdbHandle& mdb, MdbTableDef& table)
{
    std::vector<Column> columns;
    columns.reserve(table.num_cols);
    const bool asStored = ReaderConvertsAsStored();
    for (unsigned i = 0; i < table.num_cols; ++i) {
        Column c;
        c.column = static_cast<MdbColumn*>(g_ptr_array_index(table.columns, i));
        c.type = TypeOf(*c.column);
        c.size = c.type == dbText ? TextSize(mdb, *c.column) : 0;
        c.allowZeroLength = (c.type == dbText || c.type == dbMemo) && PropertyIsYes(*c.column, "AllowZeroLength");
        c.textAsStored = c.column->col_type == MDB_TEXT && asStored;
        c.mayBreakRule = MayBreakRule(*c.column);
        if (c.column->col_type == MDB_OLE) {
            // The reader copies each piece of the value there: a page at most.
            c.pictureBuffer.resize(size_t(mdb.fmt->pg_size) + MDB_MEMO_OVERHEAD);
            mdb_bind_column(&table, int(i) + 1, c.pictureBuffer.data(), nullptr);
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

// The definition of a table of the fields `columns`, as the program's own makes it.
std::shared_ptr<TableDefData> DefinitionOf(const QString& name, const std::vector<Column>& columns)
{
    auto table = std::make_shared<TableDefData>();
    table->name = name;
    for (const Column& c : columns) {
        auto field = std::make_shared<FieldData>();
        FieldSchema& schema = field->schema;
        schema.name = QString::fromUtf8(c.column->name);
        schema.type = c.type;
        schema.size = c.type == dbText ? c.size : FixedSize(c.type);
        schema.required = PropertyIsYes(*c.column, "Required");
        schema.allowZeroLength = c.allowZeroLength;
        schema.defaultValue = DefaultToStored(DefaultOf(*c.column, c.type), schema);
        table->fields.push_back(std::move(field));
    }
    return table;
}

// The column an index key names (its number from 1), null when none.
const MdbColumn* KeyColumn(const MdbTableDef& table, int number)
{
    for (unsigned i = 0; i < table.num_cols; ++i) {
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
        if (column->col_num == number - 1)
            return column;
    }
    return nullptr;
}

// The primary, unique and plain indexes; the relations' own are left out.
void AppendIndexes(TableDefData& table, MdbTableDef& source)
{
    constexpr unsigned char kPrimaryIndex = 1;
    constexpr unsigned char kRelationIndex = 2;
    constexpr unsigned char kUniqueFlag = 0x01;
    if (!source.indices)
        return;
    for (unsigned i = 0; i < source.num_idxs; ++i) {
        const auto* index = static_cast<const MdbIndex*>(g_ptr_array_index(source.indices, i));
        if (index->index_type == kRelationIndex || index->num_keys == 0)
            continue;
        auto made = std::make_shared<IndexData>();
        made->name = QString::fromUtf8(index->name);
        made->primary = index->index_type == kPrimaryIndex;
        made->unique = index->index_type == kPrimaryIndex || (index->flags & kUniqueFlag);
        for (unsigned key = 0; key < index->num_keys && key < MDB_MAX_IDX_COLS; ++key) {
            const MdbColumn* column = KeyColumn(source, index->key_col_num[key]);
            if (!column)
                Fail(3049, {QString::fromUtf8(source.name)});
            auto field = std::make_shared<FieldData>();
            field->schema.name = QString::fromUtf8(column->name);
            made->fields.push_back(std::move(field));
        }
        table.indexes.push_back(std::move(made));
    }
}

QString TakeString(char* text)
{
    QString value = QString::fromUtf8(text);
    g_free(text);
    return value;
}

struct TextFreer {
    void operator()(char* text) const { g_free(text); }
};

// The texts and binary values of a batch of rows, copied end to end, each
// with a zero after it (a text's end): those the reader gave go back at once,
// while the allocator has them cached.
class HeldBytes {
public:
    // Keeps a copy of the `size` bytes from `bytes` (not null); gives the copy's place.
    size_t add(const char* bytes, size_t size)
    {
        const size_t place = held_.size();
        held_.append(bytes, size);
        held_.push_back('\0');
        return place;
    }
    const char* at(size_t place) const { return held_.data() + place; }
    size_t size() const { return held_.size(); }

private:
    std::string held_;
};

// A memo's text: the reader's buffer sized for the whole value.
char* MemoText(MdbHandle& mdb, const MdbColumn& column)
{
    const quint32 stored = quint32(mdb_get_int32(mdb.pg_buf, column.cur_value_start)) & kLongValueLengthMask;
    mdb_set_bind_size(&mdb, std::max(kTextBytes, size_t(stored) * kUtf8PerStoredByte + 1));
    char* text = mdb_col_to_string(&mdb, mdb.pg_buf, column.cur_value_start, MDB_MEMO, column.cur_value_len);
    mdb_set_bind_size(&mdb, kTextBytes);
    return text;
}

// A value read, as SQLite stores it once bound (a NaN as a null): for the rules
// of its field, then bound as it stands.
struct Value {
    StoredValue stored{SQLITE_NULL};
    size_t place = 0; // a text's or binary value's among the held bytes (its pointer moves as they grow)
};

Value Whole(qint64 number)
{
    return {{SQLITE_INTEGER, number}, 0};
}

Value Real(double number)
{
    Value value;
    value.stored.real = number;
    value.stored.storage = std::isnan(number) ? SQLITE_NULL : SQLITE_FLOAT;
    return value;
}

Value Text(QByteArrayView text, HeldBytes& held)
{
    Value value;
    value.stored.storage = SQLITE_TEXT;
    value.stored.bytes = text.size();
    value.place = held.add(text.data(), size_t(text.size()));
    value.stored.text = reinterpret_cast<const unsigned char*>(held.at(value.place));
    return value;
}

// A text the reader gave, which it frees.
Value Text(char* text, HeldBytes& held)
{
    const std::unique_ptr<char, TextFreer> owned(text);
    return Text(QByteArrayView(text, qsizetype(std::strlen(text))), held);
}

// The UTF-8 of a text field's value from its stored bytes, when they are its characters
// one for one: the first variant stores a byte a character (code page 1252), the later
// ones compress a text of the first 256 characters to a byte each behind a mark (a zero
// byte would switch to two). Bytes 0x01 to 0x7F and 0xA0 to 0xFF are the same characters
// in both, which the reader's conversion gives: an ASCII text as it stands, another one
// converted into `utf8` (room for kTextBytes). Null for any other text, which the reader
// converts.
QByteArrayView TextAsStored(const MdbHandle& mdb, const unsigned char* at, int size, char* utf8)
{
    constexpr unsigned char kCompressedMark[] = {0xff, 0xfe};
    constexpr unsigned char kFirstNonAscii = 0x80;
    constexpr unsigned char kFirstShared = 0xa0;
    QByteArrayView bytes(at, size);
    if (mdb.f->jet_version != MDB_VER_JET3) {
        if (!bytes.startsWith(QByteArrayView(kCompressedMark, 2)))
            return {};
        bytes = bytes.sliced(2);
    }
    // Longer than the reader's buffer may hold (a damaged file): cut by its conversion.
    if (size_t(bytes.size()) * 2 >= kTextBytes)
        return {};
    const auto ascii = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte != 0 && byte < kFirstNonAscii;
    };
    const auto* other = std::find_if_not(bytes.begin(), bytes.end(), ascii);
    if (other == bytes.end())
        return bytes;
    char* end = std::copy(bytes.begin(), other, utf8);
    for (; other != bytes.end(); ++other) {
        const auto byte = static_cast<unsigned char>(*other);
        if (ascii(*other)) {
            *end++ = *other;
        } else if (byte >= kFirstShared) {
            *end++ = char(0xc0 | (byte >> 6));
            *end++ = char(0x80 | (byte & 0x3f));
        } else {
            return {};
        }
    }
    return {utf8, end - utf8};
}

// A binary value, null without `bytes`.
Value Bytes(const void* bytes, size_t size, HeldBytes& held)
{
    Value value;
    if (!bytes)
        return value;
    value.stored.storage = SQLITE_BLOB;
    value.stored.bytes = qint64(size);
    value.place = held.add(static_cast<const char*>(bytes), size);
    return value;
}

Value Picture(MdbHandle& mdb, MdbColumn& column, HeldBytes& held)
{
    size_t size = 0;
    void* bytes = mdb_ole_read_full(&mdb, &column, &size);
    const Value value = Bytes(bytes, size, held);
    free(bytes); // NOLINT: the reader's own allocation
    return value;
}

// Gives `value` as a column's result of the rows' table (see RowsModule).
void ResultOf(sqlite3_context* context, const Value& value, const HeldBytes& held)
{
    const StoredValue& stored = value.stored;
    switch (stored.storage) {
    case SQLITE_INTEGER: sqlite3_result_int64(context, stored.integer); break;
    case SQLITE_FLOAT: sqlite3_result_double(context, stored.real); break;
    case SQLITE_TEXT: sqlite3_result_text(context, held.at(value.place), int(stored.bytes), SQLITE_STATIC); break;
    case SQLITE_BLOB: sqlite3_result_blob64(context, held.at(value.place), quint64(stored.bytes), SQLITE_STATIC); break;
    default: sqlite3_result_null(context);
    }
}

// The current row's value of a column, as the program writes it; its bytes held in `held`,
// a text converted in `utf8` first (see TextAsStored).
Value ValueOf(MdbHandle& mdb, const Column& c, bool null, HeldBytes& held, char* utf8)
{
    MdbColumn& column = *c.column;
    const unsigned char* at = mdb.pg_buf + column.cur_value_start;
    if (column.col_type == MDB_BOOL)
        return Whole(column.cur_value_len == 0 ? -1 : 0); // kept in the null flag: set is Yes
    if (null)
        return {};
    switch (column.col_type) {
    case MDB_BYTE: return Whole(*at);
    case MDB_INT: return Whole(qFromLittleEndian<qint16>(at));
    case MDB_LONGINT:
    case MDB_COMPLEX: return Whole(qFromLittleEndian<qint32>(at));
    case MDB_MONEY: {
        constexpr double kCurrencyScale = 10000;
        return Real(double(qFromLittleEndian<qint64>(at)) / kCurrencyScale);
    }
    case MDB_FLOAT: return Real(qFromLittleEndian<float>(at));
    case MDB_DOUBLE: return Real(qFromLittleEndian<double>(at));
    case MDB_DATETIME: return Real(qFromLittleEndian<double>(at)); // the day serial a date field holds
    case MDB_NUMERIC:
        return Real(TakeString(mdb_numeric_to_string(&mdb, column.cur_value_start, column.col_scale, column.col_prec))
                        .toDouble());
    case MDB_REPID: return Text(mdb_uuid_to_string(mdb.pg_buf, column.cur_value_start), held);
    case MDB_TEXT:
        if (const QByteArrayView text =
                c.textAsStored ? TextAsStored(mdb, at, column.cur_value_len, utf8) : QByteArrayView();
            !text.isNull())
            return Text(text, held);
        return Text(mdb_col_to_string(&mdb, mdb.pg_buf, column.cur_value_start, MDB_TEXT, column.cur_value_len), held);
    case MDB_MEMO: return Text(MemoText(mdb, column), held);
    case MDB_OLE: return Picture(mdb, column, held);
    default: return Bytes(at, size_t(column.cur_value_len), held);
    }
}

// True when an empty value of the column may be an empty text rather than a
// null: only the row's null flags tell them apart.
bool EmptyIsAmbiguous(const MdbColumn& column)
{
    return column.cur_value_len == 0 && column.col_type != MDB_BOOL && column.col_type != MDB_MEMO &&
           column.col_type != MDB_OLE;
}

// A table of the older file read up to its rows, and its definition in ours.
struct SourceTable {
    TablePointer table;
    QString name;
    std::vector<Column> columns;
    std::shared_ptr<TableDefData> definition;
};

// Rows of a table as they were read, their values one row after the other; the
// last batch of a table tells how its walk ended.
struct RowBatch {
    std::vector<Value> values;
    HeldBytes held;
    size_t rows = 0;
    bool last = false;
    int brokenRule = 0; // the error of the value ending the walk, which breaks a rule of its field
    QString brokenField;
    std::exception_ptr failure;
};

// Reads the rows of a table of the older file, each value checked against the
// rules of its field as it is read (the write's own checks are costlier).
class TableWalk {
public:
    TableWalk(MdbHandle& mdb, SourceTable& table)
        : mdb_(mdb), table_(*table.table), columns_(table.columns), fields_(table.columns.size()),
          nulls_(table.columns.size())
    {
        mdb_rewind_table(&table_);
    }

    // Reads the next row into `batch`. False at the end, or at a value breaking
    // its field's rule, which the batch then tells, its rows before it whole.
    bool readInto(RowBatch& batch)
    {
        if (!mdb_fetch_row(&table_))
            return false;
        readNullFlags();
        const size_t first = batch.values.size();
        for (size_t i = 0; i < columns_.size(); ++i) {
            const Column& c = columns_[i];
            const MdbColumn& column = *c.column;
            const bool null = column.col_type != MDB_BOOL && column.cur_value_len == 0 && (!nullsKnown_ || nulls_[i]);
            batch.values.push_back(ValueOf(mdb_, c, null, batch.held, utf8_.data()));
            if (const int broken = c.mayBreakRule
                                       ? BrokenFieldRule(batch.values.back().stored, c.type, c.size, c.allowZeroLength)
                                       : 0) {
                batch.values.resize(first);
                batch.brokenRule = broken;
                batch.brokenField = QString::fromUtf8(column.name);
                return false;
            }
        }
        ++batch.rows;
        return true;
    }

private:
    // The current row's null flags, by column position, read when an empty value
    // needs them; not known, an empty value is a null.
    void readNullFlags()
    {
        nullsKnown_ =
            std::any_of(columns_.begin(), columns_.end(), [](const Column& c) { return EmptyIsAmbiguous(*c.column); });
        if (!nullsKnown_)
            return;
        std::fill(nulls_.begin(), nulls_.end(), false);
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(&mdb_, int(table_.cur_row) - 1, &start, &size) != 0)
            return;
        const int count = mdb_crack_row(&table_, start & kRowOffsetMask, size, fields_.data());
        for (int i = 0; i < count; ++i)
            if (fields_[size_t(i)].colnum >= 0 && size_t(fields_[size_t(i)].colnum) < nulls_.size())
                nulls_[size_t(fields_[size_t(i)].colnum)] = fields_[size_t(i)].is_null;
    }

    MdbHandle& mdb_;
    MdbTableDef& table_;
    const std::vector<Column>& columns_;
    std::vector<MdbField> fields_; // the reader's cracked row
    std::vector<bool> nulls_;
    bool nullsKnown_ = false;
    std::vector<char> utf8_ = std::vector<char>(kTextBytes); // a text being converted
};

// Rows a batch holds at most, the bytes of its texts and binaries past which
// it takes no more, and batches read ahead of their writes at most. Each batch
// passed wakes the other thread, which waits long for a processor on a busy
// machine: larger batches wait less often.
constexpr size_t kBatchRows = 1024;
constexpr size_t kBatchHeldBytes = size_t(1) << 20;
constexpr size_t kBatchesAhead = 4;

// The rows of every table, table after table, read on a thread of their own
// while the tables are made and the rows before are written. The walk ends at
// the first value breaking its field's rule, or failing to be read. The
// reader's handle is the walk's alone until it is destroyed.
class RowWalk {
public:
    RowWalk(MdbHandle& mdb, std::vector<SourceTable>& tables) : thread_([this, &mdb, &tables] { run(mdb, tables); }) {}
    ~RowWalk()
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }
    RowWalk(const RowWalk&) = delete;
    RowWalk& operator=(const RowWalk&) = delete;

    // The next batch of the table being written, in the walk's order; a last
    // one, empty, once the walk ended early.
    RowBatch take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
        if (ready_.empty()) {
            RowBatch ended;
            ended.last = true;
            return ended;
        }
        RowBatch batch = std::move(ready_.front());
        ready_.pop_front();
        lock.unlock();
        changed_.notify_all();
        return batch;
    }

private:
    void run(MdbHandle& mdb, std::vector<SourceTable>& tables)
    {
        try {
            mdb_set_bind_size(&mdb, kTextBytes);
            for (SourceTable& table : tables) {
                TableWalk walk(mdb, table);
                bool last = false;
                bool broken = false;
                while (!last) {
                    RowBatch batch;
                    batch.values.reserve(std::min<size_t>(kBatchRows, table.table->num_rows) * table.columns.size());
                    while (batch.rows < kBatchRows && batch.held.size() < kBatchHeldBytes && !batch.last)
                        batch.last = !walk.readInto(batch);
                    last = batch.last;
                    broken = batch.brokenRule != 0;
                    if (!put(std::move(batch)))
                        return finish();
                }
                if (broken)
                    return finish();
            }
        } catch (...) {
            RowBatch failed;
            failed.last = true;
            failed.failure = std::current_exception();
            put(std::move(failed));
        }
        finish();
    }

    // False once the walk is stopped.
    bool put(RowBatch batch)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_.size() < kBatchesAhead || stopped_; });
        if (stopped_)
            return false;
        ready_.push_back(std::move(batch));
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    void finish()
    {
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RowBatch> ready_;
    bool stopped_ = false;
    bool finished_ = false;
    std::jthread thread_; // last: the walk starts once the rest is made, and is joined first
};

// The rows of one table as the walk gives them, for SQLite to read (see RowsModule).
class SourceRows {
public:
    SourceRows(RowWalk& walk, size_t columns) : walk_(walk), columns_(columns) {}

    // Moves to the next row. False at the end of the table, or at a value
    // breaking its field's rule: brokenRule() then gives the error, the rows
    // before it whole. Throws what failed the walk.
    bool next()
    {
        while (next_ == batch_.rows) {
            if (batch_.last)
                return false;
            batch_ = walk_.take();
            next_ = 0;
            if (batch_.failure)
                std::rethrow_exception(batch_.failure);
        }
        row_ = next_++;
        ++read_;
        return true;
    }

    void result(sqlite3_context* context, int column) const
    {
        ResultOf(context, batch_.values[row_ * columns_ + size_t(column)], batch_.held);
    }
    unsigned rowsRead() const { return read_; }
    int brokenRule() const { return batch_.brokenRule; }
    const QString& brokenField() const { return batch_.brokenField; }

private:
    RowWalk& walk_;
    size_t columns_;
    RowBatch batch_;
    size_t next_ = 0;
    size_t row_ = 0;
    unsigned read_ = 0;
};

// A table SQLite reads the rows of a SourceRows from, bound as its hidden
// argument: one INSERT ... SELECT a table rather than statements of a few rows
// each, its cursors kept from row to row. Not in the file's schema.
constexpr char kRowsTableName[] = "older_rows";
constexpr char kSourceRowsType[] = "SourceRows";
// The reader's column, before the values' columns c0, c1...
constexpr int kSourceRowsColumn = 0;

struct RowsCursor : sqlite3_vtab_cursor {
    SourceRows* reader = nullptr;
    bool atEnd = true;
    sqlite3_int64 row = 0;
};

// `width`: the columns of the widest table read.
int RowsConnect(sqlite3* db, void* width, int, const char* const*, sqlite3_vtab** table, char**)
{
    QByteArray sql = "CREATE TABLE x(reader HIDDEN";
    for (size_t i = 0; i < *static_cast<const size_t*>(width); ++i)
        sql += ",c" + QByteArray::number(qulonglong(i));
    sql += ')';
    if (const int rc = sqlite3_declare_vtab(db, sql.constData()); rc != SQLITE_OK)
        return rc;
    *table = new sqlite3_vtab{};
    return SQLITE_OK;
}

int RowsDisconnect(sqlite3_vtab* table)
{
    delete table;
    return SQLITE_OK;
}

// Read only with the reader given: older_rows(?).
int RowsBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.iColumn == kSourceRowsColumn && constraint.op == SQLITE_INDEX_CONSTRAINT_EQ &&
            constraint.usable) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT;
}

int RowsOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    *cursor = new RowsCursor{};
    return SQLITE_OK;
}

int RowsClose(sqlite3_vtab_cursor* cursor)
{
    delete static_cast<RowsCursor*>(cursor);
    return SQLITE_OK;
}

int RowsNext(sqlite3_vtab_cursor* base)
{
    auto* cursor = static_cast<RowsCursor*>(base);
    try {
        cursor->atEnd = !cursor->reader->next();
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    ++cursor->row;
    return SQLITE_OK;
}

int RowsFilter(sqlite3_vtab_cursor* base, int, const char*, int count, sqlite3_value** arguments)
{
    auto* cursor = static_cast<RowsCursor*>(base);
    cursor->reader =
        count == 1 ? static_cast<SourceRows*>(sqlite3_value_pointer(arguments[0], kSourceRowsType)) : nullptr;
    if (!cursor->reader)
        return SQLITE_ERROR;
    return RowsNext(base);
}

int RowsEof(sqlite3_vtab_cursor* cursor)
{
    return static_cast<RowsCursor*>(cursor)->atEnd ? 1 : 0;
}

int RowsColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
    static_cast<RowsCursor*>(cursor)->reader->result(context, column - 1); // after the reader's column
    return SQLITE_OK;
}

int RowsRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* row)
{
    *row = static_cast<RowsCursor*>(cursor)->row;
    return SQLITE_OK;
}

// Eponymous only (no xCreate): nothing of it goes into the file.
const sqlite3_module& RowsModule()
{
    static const sqlite3_module module = [] {
        sqlite3_module made{};
        made.xConnect = RowsConnect;
        made.xBestIndex = RowsBestIndex;
        made.xDisconnect = RowsDisconnect;
        made.xOpen = RowsOpen;
        made.xClose = RowsClose;
        made.xFilter = RowsFilter;
        made.xNext = RowsNext;
        made.xEof = RowsEof;
        made.xColumn = RowsColumn;
        made.xRowid = RowsRowid;
        return made;
    }();
    return module;
}

// For tables of `width` columns at most.
void RegisterRowsTable(Connection& connection, size_t width)
{
    const auto forget = [](void* given) { delete static_cast<size_t*>(given); };
    if (sqlite3_create_module_v2(connection.handle(), kRowsTableName, &RowsModule(), new size_t(width), forget) !=
        SQLITE_OK)
        Fail(3051, {QString::fromLatin1(kRowsTableName)});
}

// The INSERT of a table's `columns` values from a reader. A row breaking a
// constraint fails the statement without undoing the rows before it: the whole
// read is thrown away then, and the statement needs no undo of its own.
QByteArray RowsInsertSql(const QString& table, size_t columns)
{
    QByteArray sql = "INSERT OR FAIL INTO " + QuoteIdentifier(table) + " SELECT c0";
    for (size_t i = 1; i < columns; ++i)
        sql += ",c" + QByteArray::number(qulonglong(i));
    return sql + " FROM " + kRowsTableName + "(?)";
}

void CopyRows(Connection& connection, RowWalk& walk, const SourceTable& source)
{
    SourceRows reader(walk, source.columns.size());
    Stmt insert = connection.prepare(RowsInsertSql(source.name, source.columns.size()));
    sqlite3_bind_pointer(insert.get(), 1, &reader, kSourceRowsType, nullptr);
    insert.step();
    // The first row breaking a field's rule fails as its write would, once the rows before it are in.
    if (reader.brokenRule())
        Fail(reader.brokenRule(), {reader.brokenField()});
    // Pages that do not read end the walk early or are passed over.
    if (reader.rowsRead() != source.table->num_rows)
        Fail(3049, {source.name});
}

SourceTable ReadTable(MdbHandle& mdb, MdbCatalogEntry& entry)
{
    SourceTable source{TablePointer(mdb_read_table(&entry)), QString::fromUtf8(entry.object_name), {}, {}};
    if (!source.table || !mdb_read_columns(source.table.get()) || source.table->num_cols == 0)
        Fail(3049, {source.name});
    mdb_read_indices(source.table.get());
    source.columns = ReadColumns(mdb, *source.table);
    source.definition = DefinitionOf(source.name, source.columns);
    AppendIndexes(*source.definition, *source.table);
    return source;
}

// Every table made first, with its indexes, then the rows: the schema changes
// no more once the inserts are prepared. The rows are read meanwhile.
void CopyTables(DatabaseImpl& database, MdbHandle& mdb)
{
    std::vector<SourceTable> tables;
    const GPtrArray* catalog = mdb.catalog;
    for (unsigned i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (mdb_is_user_table(entry))
            tables.push_back(ReadTable(mdb, *entry));
    }
    std::vector<TableDefData*> definitions;
    size_t width = 0;
    for (const SourceTable& source : tables) {
        definitions.push_back(source.definition.get());
        width = std::max(width, source.columns.size());
    }
    RowWalk walk(mdb, tables);
    AppendTables(database, definitions);
    RegisterRowsTable(database.conn(), width);
    for (const SourceTable& source : tables)
        CopyRows(database.conn(), walk, source);
}

// Written without waiting for the disk, the file is on it before it takes a user's file's place.
bool SyncToDisk(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && ::fdatasync(file.handle()) == 0;
}

// Reads `source` into a new file in `folder`, complete when it returns; the
// caller moves it to its place.
QString ReadIntoTemporary(const QString& source, const QString& folder)
{
    const Handle mdb = OpenOlderFile(source);
    QTemporaryFile temporary(folder + QStringLiteral("/.XXXXXX.convert"));
    if (!temporary.open())
        Fail(3051, {folder});
    const QString path = temporary.fileName();
    temporary.close();
    temporary.remove();
    try {
        dao::SetWorkingFile(path, true);
        Connection::CreateFile(path, dbLangGeneral.toString(), QStringLiteral("3.0"));
        DatabaseImpl database;
        database.name = path;
        database.connection = Connection::Open(QFileInfo(path).canonicalFilePath(), false, false);
        Connection& connection = *database.connection;
        // The undo of each statement and savepoint stays in memory: a file of its own would
        // be written, then thrown away.
        connection.exec("PRAGMA temp_store=MEMORY");
        // The rules of the fields are checked as the values are read (see CopyRows).
        connection.exec("PRAGMA ignore_check_constraints=ON");
        connection.beginLevel();
        CopyTables(database, *mdb);
        connection.commitLevel();
        connection.leaveInUsualJournalMode();
        database.close();
        dao::SetWorkingFile(path, false);
        if (!shell::GiveNewFileMode(path) || !SyncToDisk(path))
            Fail(3051, {path});
    } catch (...) {
        dao::SetWorkingFile(path, false);
        for (const QString& sidecar :
             {path + QStringLiteral("-journal"), path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path})
            QFile::remove(sidecar);
        throw;
    }
    return path;
}

void MoveOrFail(const QString& from, const QString& to)
{
    int error = 0;
    if (!detail::MoveNoReplace(from, to, error))
        Fail(error == EEXIST ? 3204 : 3051, {to});
}

} // namespace

bool IsOlderFormatFile(const QString& path)
{
    return ReadHeader(path).older;
}

void ReadOlderFormatFile(const QString& source, const QString& destination)
{
    const QFileInfo target(destination);
    if (target.exists())
        Fail(3204);
    const QString written = ReadIntoTemporary(source, target.absolutePath());
    try {
        MoveOrFail(written, destination);
    } catch (...) {
        QFile::remove(written);
        throw;
    }
}

void ConvertOlderFormatFile(const QString& path, const QString& kept)
{
    const QString written = ReadIntoTemporary(path, QFileInfo(path).absolutePath());
    try {
        // Converted meanwhile by another holder: that file is the one to open.
        if (!IsOlderFormatFile(path)) {
            QFile::remove(written);
            return;
        }
        MoveOrFail(path, kept);
        int error = 0;
        if (!detail::MoveNoReplace(written, path, error)) {
            MoveOrFail(kept, path);
            Fail(3051, {path});
        }
    } catch (...) {
        QFile::remove(written);
        throw;
    }
}

std::function<void(const QString& path)> SetOlderFormatConversion(std::function<void(const QString& path)> convert)
{
    return std::exchange(Conversion(), std::move(convert));
}

void detail::ConvertBeforeOpen(const QString& path)
{
    if (!Conversion())
        Fail(3343, {path});
    Conversion()(path);
}

} // namespace dao
