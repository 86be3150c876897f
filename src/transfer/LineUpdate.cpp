#include "transfer/LineUpdate.h"

#include "database/DirectoryFiles.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/Globals.h"
#include "transfer/VirtualSource.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace transfer {

namespace {

using startup::Text;

constexpr int UpdateLineNumberBound = 10000; // line numbers stay below it
constexpr int UpdateLastDirectory = 10;
constexpr int UpdateProgressStep = 6;
constexpr int UpdateRequestMarkPosition = 3; // of FreeField: "R" or "S" on a line asking for a price
constexpr int UpdateUnknownCurrency = 99;

const char* const UpdateKeyFields[] = {"Description", "Reference", "Familly", "Supplier", "UserDefinedField"};

QString UpdateLineText(const dao::Recordset& record, const char* field)
{
    return record.Fields(QLatin1String(field)).Value().toString();
}

bool IsUpdateChoiceSet(const LineUpdateCall& call, UpdateChoice choice)
{
    return call.Choices[std::size_t(choice)] == QLatin1String("Y");
}

QString UpdateLogLineNumber(int line)
{
    return QStringLiteral("%1").arg(line, 4, 10, QLatin1Char('0'));
}

// The base open for the lines of one source, kept while consecutive lines share it.
struct UpdateSourceBase {
    QString path;
    dao::Database database;
    dao::Recordset articles;
    SourceKind kind = SourceKind::Plain;
    bool byReference = false; // a price book, or a base with a MatchReference table

    void close()
    {
        dao::ErrorNumberOf([&] { articles.Close(); });
        dao::ErrorNumberOf([&] { database.Close(); });
        path.clear();
    }
};

// One call's run over the lines of a task.
class LineUpdateRun {
public:
    LineUpdateRun(const dao::Database& estimate, const LineUpdateCall& call, QStringList& log)
        : call_(call), log_(log), lines_(estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable))
    {
        lines_.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    }
    ~LineUpdateRun() { base_.close(); }
    LineUpdateRun(const LineUpdateRun&) = delete;
    LineUpdateRun& operator=(const LineUpdateRun&) = delete;

    bool Run();

private:
    int TaskLastLine();
    void UpdateLine(int line);
    bool OpenBase(const QString& path);
    void WriteLine(int line, const QString& directory, const QString& file, bool allKeys);
    void WriteCurrency(int line);
    void ResetHeaderLine();
    void Log(int line, const QString& text);

    const LineUpdateCall& call_;
    QStringList& log_;
    dao::Recordset lines_;
    UpdateSourceBase base_;
    bool labelWritten_ = false;
    bool lineWritten_ = false;
};

bool LineUpdateRun::Run()
{
    const int first = std::min(call_.FirstLine, call_.LastLine);
    const int last = std::min(std::max(call_.FirstLine, call_.LastLine), TaskLastLine());
    const auto stopped = [&](int line) { return call_.Progress && call_.Progress(line, last); };
    if (last > 0 && stopped(0))
        return labelWritten_;
    for (int line = first; line <= last; ++line) {
        if (line % UpdateProgressStep == 0 && stopped(line))
            break;
        UpdateLine(line);
    }
    if (lineWritten_)
        ResetHeaderLine();
    return labelWritten_;
}

int LineUpdateRun::TaskLastLine()
{
    lines_.Seek(u"<", {call_.TaskKey, UpdateLineNumberBound});
    if (lines_.NoMatch() || UpdateLineText(lines_, "TaskIndex") != call_.TaskKey)
        return 0;
    return lines_.Fields(u"LineNumber").Value().toInt();
}

void LineUpdateRun::UpdateLine(int line)
{
    lines_.Seek(u"=", {call_.TaskKey, line});
    if (lines_.NoMatch())
        return;
    const QString source = UpdateLineText(lines_, "DatabaseSource");
    if (source.trimmed().isEmpty())
        return;
    const QString file = startup::ProperCase(source.mid(4).trimmed());
    // A base of the database directories, never a path elsewhere.
    if (file.size() < 5 || !file.endsWith(QLatin1String(".TRB"), Qt::CaseInsensitive) ||
        file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')))
        return;
    const bool chosen = std::any_of(call_.ChosenBases.begin(), call_.ChosenBases.end(), [&](const QString& base) {
        return base.trimmed().compare(source.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (!chosen)
        return;

    // A line asking for a price goes by its reference alone and takes every key of its article.
    const QChar mark =
        UpdateLineText(lines_, "FreeField").leftJustified(UpdateRequestMarkPosition + 1).at(UpdateRequestMarkPosition);
    const bool requestLine = mark == QLatin1Char('R') || mark == QLatin1Char('S');
    ArticleKeys keys;
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (call_.Choices[k] != QLatin1String("N"))
            keys[k] = UpdateLineText(lines_, UpdateKeyFields[k]).trimmed();

    int directory = source.left(2).trimmed().toInt();
    if (directory < 1 || directory > UpdateLastDirectory)
        directory = 1;
    const QString folder = database::DirectoryPath(directory);
    const QString onDisk = startup::GetFirstMatchingFile(folder + file);
    if (onDisk.isEmpty()) {
        Log(line, Text(592) + QLatin1Char(' ') + file + QLatin1Char(' ') + Text(4871) + QLatin1Char(' ') + folder +
                      QLatin1Char('.'));
        return;
    }
    if (!OpenBase(folder + onDisk)) {
        Log(line, Text(593) + QLatin1Char(' ') + folder + file + QLatin1Char(' ') + Text(4860));
        return;
    }
    const bool byReference = requestLine || base_.byReference;
    if (byReference)
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (k != std::size_t(MatchReference))
                keys[k].clear();
    // The first key by which the article is sought: description, reference, supplier, family, user field.
    std::optional<int> first;
    for (const int k : {MatchDescription, MatchReference, MatchSupplier, MatchFamilly, MatchUserField})
        if (!first && !keys[std::size_t(k)].isEmpty())
            first = k;
    if (!first)
        return;
    bool found = false;
    dao::ErrorNumberOf([&] { found = SeekArticleByKeys(base_.articles, keys, *first); });
    if (!found) {
        Log(line, Text(587));
        return;
    }
    WriteLine(line, database::TwoDigits(directory), file, byReference);
}

bool LineUpdateRun::OpenBase(const QString& path)
{
    if (base_.path == path)
        return true;
    base_.close();
    dao::Workspace& workspace = startup::G().TheWorkspace;
    int error = dao::ErrorNumberOf([&] { base_.database = workspace.OpenDatabase(path); });
    if (error == 3051)
        error = dao::ErrorNumberOf([&] { base_.database = workspace.OpenDatabase(path, false, true); });
    if (error == 0)
        error = dao::ErrorNumberOf([&] {
            base_.articles = base_.database.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
            base_.kind = SourceKindOf(base_.articles.Fields().Count());
        });
    if (error != 0) {
        base_.close();
        return false;
    }
    base_.byReference = base_.kind == SourceKind::PriceBook || HasMatchReferenceTable(base_.database);
    base_.path = path;
    return true;
}

void LineUpdateRun::WriteLine(int line, const QString& directory, const QString& file, bool allKeys)
{
    const dao::Recordset& article = base_.articles;
    const auto articleValue = [&](const char* field) { return article.Fields(QLatin1String(field)).Value(); };
    const auto number = [&](const char* field) { return articleValue(field).toDouble(); };
    const auto set = [&](const char* field, const QVariant& value) {
        dao::Field target = lines_.Fields(QLatin1String(field));
        if (value.typeId() == QMetaType::QString && target.Size() > 0)
            target.setValue(value.toString().left(target.Size()));
        else
            target.setValue(value);
    };
    lines_.Edit();
    set("DatabaseSource", directory + QStringLiteral(" - ") + file);
    if (!call_.KeepDescriptions && (allKeys || IsUpdateChoiceSet(call_, WriteDescription)))
        set("Description", articleValue("Description").toString());
    for (const UpdateChoice key : {WriteReference, WriteFamilly, WriteUserField, WriteSupplier})
        if (allKeys || IsUpdateChoiceSet(call_, key)) {
            const char* field = UpdateKeyFields[key - WriteDescription];
            set(field, articleValue(field).toString());
        }
    if (!call_.KeepDescriptions && IsUpdateChoiceSet(call_, UpdateUnit))
        set("Unit", articleValue("Unit").toString());
    if (IsUpdateChoiceSet(call_, UpdatePrice))
        WriteCurrency(line);
    if (IsUpdateChoiceSet(call_, UpdateSupplyKind))
        set("SupplyKind", articleValue("SupplyKind").toInt());
    if (IsUpdateChoiceSet(call_, UpdateTimeKind))
        set("TimeKind", articleValue("KindOfWork").toInt());
    if (IsUpdateChoiceSet(call_, UpdateTime))
        set("TimePerUnit", number("WorkTime"));
    if (IsUpdateChoiceSet(call_, UpdatePrice))
        set("PricePerUnit", number("HardPrice"));
    if (IsUpdateChoiceSet(call_, UpdateDiscount))
        set("PriceOff", number("PriceOff"));
    if (IsUpdateChoiceSet(call_, UpdateForcedPrice) && base_.kind != SourceKind::Plain &&
        base_.kind != SourceKind::PriceBook)
        set("FreeDouble2", number("SellingPriceForced"));
    set("ArticleDate", articleValue("AlterDate"));
    set("AlterDate", QDateTime::currentDateTime());
    lines_.Update();
    ++G().UpdatedLineCount;
    lineWritten_ = true;
}

// The article's currency code as the line's currency index; an unknown code is logged.
void LineUpdateRun::WriteCurrency(int line)
{
    const QString code = base_.articles.Fields(u"Currencies").Value().toString().left(3).trimmed().toUpper();
    int index = 0;
    if (!code.isEmpty() && code != QLatin1String("000")) {
        index = UpdateUnknownCurrency;
        for (int i = 1; i < std::min(int(call_.CurrencyCodes.size()), UpdateUnknownCurrency + 1); ++i)
            if (call_.CurrencyCodes.at(i).trimmed().toUpper() == code) {
                index = i;
                break;
            }
        if (index == UpdateUnknownCurrency)
            Log(line, Text(591) + QLatin1Char(' ') + code + QLatin1Char(' ') + Text(4870));
    }
    lines_.Fields(u"LocalDouble").setValue(index);
}

// The task's header line: its workbooks are to be recalculated.
void LineUpdateRun::ResetHeaderLine()
{
    lines_.Seek(u"=", {call_.TaskKey, 0});
    if (lines_.NoMatch())
        return;
    lines_.Edit();
    lines_.Fields(u"FreeDouble2").setValue(0);
    lines_.Update();
}

void LineUpdateRun::Log(int line, const QString& text)
{
    if (!labelWritten_) {
        log_ << call_.TaskLabel;
        labelWritten_ = true;
    }
    log_ << Text(2528) + QLatin1Char(' ') + UpdateLogLineNumber(line) + QLatin1Char(' ') + text;
}

} // namespace

bool UpdateLineFromDatabase(const dao::Database& estimate, const LineUpdateCall& call, QStringList& log)
{
    if (call.FirstLine == 0 || call.LastLine == 0)
        return false;
    LineUpdateRun run(estimate, call, log);
    return run.Run();
}

} // namespace transfer
