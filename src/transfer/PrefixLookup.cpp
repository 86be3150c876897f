/*
 * Fills estimate lines from the bases that a three-character prefix in the line's text points to.
 * A PrefixRun first reads the requested lines from the Minute table, then takes them one by one:
 * the prefix selects a table row, its entry becomes a file in a numbered directory, and the line
 * is updated from an article base, replaced by a group, or, for a filter, left to the user in the
 * base's window. Requests reach those windows through shared dialog globals, which must be set
 * before a window opens or searches. A step returning Stop, or "CANCEL" in DialogParam14, ends the
 * run.
 */
#include "transfer/PrefixLookup.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/BasePrefixes.h"
#include "transfer/GroupExpansion.h"
#include "transfer/GroupWindowBase.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace transfer {

using startup::Text;

namespace {

constexpr int LookupMarkerText = 8175;
constexpr int MissingBaseTitle = 1224;
constexpr int MissingBaseText = 3749;
constexpr int MissingBaseEnd = 2592;
constexpr int UnknownPrefixTitle = 5435;
constexpr int UnknownPrefixText = 4246;
constexpr int UnknownPrefixMiddle = 4836;
constexpr int DefinePrefixText = 6067;
constexpr int UpdateErrorText = 4690;
constexpr int MostLines = 10001;
constexpr int LastLine = 9999;
constexpr int MostViewFiles = 100;
const QString Cancel = QStringLiteral("CANCEL");

// A prefixed line: its number and the text searched.
struct PrefixedLine {
    int Line = 0;
    QString Text;
    double Quantity = 0;
};

// A table entry "NN - FILE" as the base it names, kept inside its numbered directory.
struct PrefixBase {
    int Directory = 0;
    QString Folder;
    QString File;
    bool Dated = false;
    bool Group = false;
};

// "03 - PARTS.TRB" gives directory 3 and file "PARTS.TRB", the name starting at the sixth
// character. Nothing is returned when the first two characters are no number, the directory has no
// path, or the name is empty, holds a slash or backslash, or starts with a dot.
std::optional<PrefixBase> BaseOfEntry(const QString& entry)
{
    PrefixBase base;
    bool numbered = false;
    base.Directory = entry.left(2).toInt(&numbered);
    base.File = entry.mid(5).trimmed();
    base.Folder = database::DirectoryPath(base.Directory);
    // The prefix file's entries are data: a name never leads out of its directory.
    if (!numbered || base.Folder.isEmpty() || base.File.isEmpty() || base.File.contains(QLatin1Char('/')) ||
        base.File.contains(QLatin1Char('\\')) || base.File.startsWith(QLatin1Char('.')))
        return std::nullopt;
    // "]." is the sign of a stamped name such as "ABC[0124].TRB".
    base.Dated = base.File.contains(QLatin1String("]."));
    base.Group = base.File.toUpper().endsWith(QLatin1String(".GRP"));
    return base;
}

// For "ABC[0124].TRB" the last nine characters, "0124].TRB", are dropped, which leaves "ABC[" and
// the pattern "ABC[*.*". This relies on a four-character stamp and a three-letter extension.
bool BaseExists(const PrefixBase& base)
{
    // A dated entry stands for any copy of the base.
    const QString pattern = base.Dated ? base.File.left(base.File.size() - 9) + QStringLiteral("*.*") : base.File;
    return !startup::GetFirstMatchingFile(base.Folder + pattern).isEmpty();
}

// The 6th and 7th lines of the article window's settings of the base: documents and workbooks sent.
struct ViewSwitches {
    bool Documents = false;
    bool Workbooks = false;
    bool TooManyFiles = false;
};

ViewSwitches ReadViewSwitches(const PrefixBase& base)
{
    ViewSwitches switches;
    const QString settings = startup::G().UserSettingsFolder;
    const QString suffix = QStringLiteral(" - ") + database::TwoDigits(base.Directory) + QStringLiteral(".STS");
    // "PARTS.TRB" of directory 12 has its settings in "PARTS - 12.STS".
    QString name = base.File.left(base.File.lastIndexOf(QLatin1Char('.'))) + suffix;
    if (base.Dated) {
        const QString stem = base.File.left(base.File.indexOf(QLatin1Char('[')) + 1);
        const QStringList names = QDir(settings).entryList({stem + QStringLiteral("*]") + suffix}, QDir::Files);
        // With this many candidates the search is given up, and UpdateLine then leaves the line as
        // it is.
        if (names.size() >= MostViewFiles) {
            switches.TooManyFiles = true;
            return switches;
        }
        // The newest stamp: month + 1000 x two-digit year.
        int best = -1;
        name.clear();
        for (const QString& candidate : names) {
            const QString stamp = candidate.mid(candidate.indexOf(QLatin1String("] -")) - 4, 4);
            // The year outweighs the month: stamp "0124" gives 1 + 24000 = 24001 and so beats
            // "1223" with 12 + 23000 = 23012. On equal values the first candidate stays.
            const int value = stamp.left(2).toInt() + 1000 * stamp.mid(2).toInt();
            if (value > best) {
                best = value;
                name = candidate;
            }
        }
    }
    const std::optional<QStringList> lines = name.isEmpty() ? std::nullopt : startup::ReadTextLines(settings + name);
    // Indexes count from 0. A missing file, a file with too few lines, text that is no number and
    // a plain 0 all switch the option off.
    const auto number = [&](int index) {
        return lines && lines->size() > index && lines->at(index).trimmed().toDouble() != 0;
    };
    switches.Documents = number(5);
    switches.Workbooks = number(6);
    return switches;
}

// The prefix of the table row of the estimate's single base; a dated name
// compares without its stamp.
QString DefaultPrefix(const QString& defaultBase)
{
    if (defaultBase.trimmed().isEmpty())
        return QString();
    // Both "ABC[0124].TRB" and "abc[0224].trb" become "ABC" and so compare as equal; a name
    // without a stamp keeps its extension.
    const auto cut = [](QString text) {
        text = text.trimmed().toUpper();
        if (text.contains(QLatin1String("].")))
            text = text.left(text.indexOf(QLatin1Char('[')));
        return text.trimmed();
    };
    const QString wanted = cut(defaultBase);
    const BasePrefixRows& rows = G().BasePrefixTable;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (cut(rows[i].base) == wanted)
            return rows[i].prefix;
    return QString();
}

// One pass over one request. It keeps only a reference to the request, which must outlive it, and
// its counters and window list are never reset for a second pass.
class PrefixRun {
public:
    explicit PrefixRun(const PrefixLookupRequest& request) : request_(request) {}
    PrefixLookupResult Run();

private:
    // Go takes the next line, also when nothing was done for this one; Stop ends the whole run.
    enum class Next { Go, Stop };

    std::vector<PrefixedLine> CollectLines(int& field);
    Next LookUp(const PrefixedLine& line);
    Next UnknownPrefix(const QString& prefix);
    Next OpenForPick(const QString& entry, const PrefixBase& base, const PrefixSearch& search);
    void UpdateLine(int line, const QString& entry, const PrefixBase& base, const PrefixSearch& search);
    // The group found by the value takes the line's place.
    void InsertGroupForLine(const PrefixedLine& line, const QString& entry, const PrefixBase& base,
                            const PrefixSearch& search);
    int TaskLineCount() const;
    int TaskLastLine() const;
    // COUNT(*) or MAX(LineNumber) over the task's minute.
    int TaskLinesValue(const QString& aggregate) const;

    const PrefixLookupRequest& request_;
    // The group windows this interactive run opened for several lines, closed at its end.
    std::vector<QPointer<QWidget>> groupWindowsToClose_;
    // Lines the groups put in so far: the lines below moved down by as many.
    int linesAdded_ = 0;
    // Set in Run before the first look-up, because ReadPrefixSearch needs it; empty when no table
    // row matches the default base.
    QString defaultPrefix_;
    PrefixLookupResult result_;
};

// All lines are read into memory before any is changed, so later updates and insertions do not
// disturb the reading. `field` comes back as 0 when no column was selected and none of those open
// to entry is filled on the first line; the list is then empty.
std::vector<PrefixedLine> PrefixRun::CollectLines(int& field)
{
    std::vector<PrefixedLine> lines;
    // The columns in the order of PrefixLookupFields.
    dao::Recordset rows = request_.Estimate.OpenRecordset(
        QStringLiteral("SELECT LineNumber, Description, Reference, Supplier, Familly, UserDefinedField, Quantity "
                       "FROM Minute "
                       "WHERE TaskIndex = ? AND LineNumber BETWEEN ? AND ? ORDER BY LineNumber"),
        {request_.TaskKey, request_.FirstLine, std::min(request_.LastLine, LastLine)}, dao::dbOpenSnapshot);
    const auto text = [&](int slot) {
        // Column 0 is the line number, hence the + 1.
        const auto at = std::find(std::begin(PrefixLookupFields), std::end(PrefixLookupFields), slot);
        return rows(int(at - std::begin(PrefixLookupFields)) + 1).Value().toString();
    };
    field = request_.SelectedField;
    if (field == 0 && !rows.EOF_()) {
        // The first field shown and open to entry that the first line fills.
        for (const int slot : PrefixLookupFields) {
            const bool entered = std::find(request_.EnteredFields.begin(), request_.EnteredFields.end(), slot) !=
                                 request_.EnteredFields.end();
            if (entered && !text(slot).trimmed().isEmpty()) {
                field = slot;
                break;
            }
        }
    }
    if (field == 0)
        return lines;
    for (; !rows.EOF_() && int(lines.size()) < MostLines; rows.MoveNext()) {
        // Kept untrimmed, because ReadPrefixSearch takes a leading space as the sign of a search
        // by label when the default prefix is used.
        const QString searched = text(field);
        if (!searched.trimmed().isEmpty())
            lines.push_back({rows(0).Value().toInt(), searched, rows(6).Value().toDouble()});
    }
    rows.Close();
    return lines;
}

// An import run passes over the line without asking. Otherwise No, the default button, goes on
// with the next line, Yes opens the prefix dialog, and both Yes and Cancel end the run.
PrefixRun::Next PrefixRun::UnknownPrefix(const QString& prefix)
{
    if (request_.ImportRun)
        return Next::Go;
    const QString text = Text(UnknownPrefixText) + QLatin1Char(' ') + prefix + QLatin1Char(' ') +
                         Text(UnknownPrefixMiddle) + QStringLiteral("\r\r") + Text(DefinePrefixText);
    const int answer =
        ui::MsgBox(text, ui::vbQuestion | ui::vbYesNoCancel | ui::vbDefaultButton2, Text(UnknownPrefixTitle));
    if (answer == ui::vbNo)
        return Next::Go;
    if (answer == ui::vbYes)
        ShowBasePrefixesDialog(request_.Owner);
    return Next::Stop;
}

// A filter, or a group base: the base's window comes up for the user to pick in, and the run stops.
PrefixRun::Next PrefixRun::OpenForPick(const QString& entry, const PrefixBase& base, const PrefixSearch& search)
{
    startup::Globals& g = startup::G();
    // The value goes into DialogParam3 for a label search, else into DialogParam4, and the other
    // one is emptied so that the window does not search by both.
    g.DialogParam3 = search.ByLabel ? search.Value : QString();
    g.DialogParam4 = search.ByLabel ? QString() : search.Value;
    for (QString* param : {&g.DialogParam5, &g.DialogParam6, &g.DialogParam7})
        param->clear();
    if (search.Filter) {
        g.DialogParam10 = QStringLiteral("DONOTGIVEFOCUS");
        // A label search for "BOLT*" becomes "FILTER:L:BOLT*". The "FILTER:" start also puts
        // OpenDatabaseWindow into look-up mode, so it takes the base from the entry.
        g.DialogParam9 = (search.ByLabel ? QStringLiteral("FILTER:L:") : QStringLiteral("FILTER:R:")) + search.Value;
    } else {
        g.DialogParam9 = QStringLiteral("FORRETRIEVINGANDIMPORT");
    }
    database::G().DataFileKindFilter = base.Group ? QStringLiteral("GRP") : QStringLiteral("TRB");
    QWidget* open =
        base.Group ? GroupWindowShowing(base.Folder + base.File) : ArticleWindowShowing(base.Folder + base.File);
    if (open) {
        if (auto* articles = dynamic_cast<ArticleWindowBase*>(open))
            articles->MatchTheArticle();
        if (auto* groups = dynamic_cast<GroupWindowBase*>(open)) {
            // The filter request has just put "DONOTGIVEFOCUS" here; it is emptied again before an
            // open group window searches.
            g.DialogParam10.clear();
            bool import = true;
            groups->MatchTheGroup(g.DialogParam3, g.DialogParam4, import, true);
        }
        open->raise();
        open->activateWindow();
    } else {
        // Opens the base directly when its file is found; otherwise the chooser comes up on this
        // entry.
        OpenDatabaseWindow(entry, true, request_.Owner);
    }
    // Emptied once the window has been served, since OpenDatabaseWindow would take a leftover for
    // a new look-up request.
    g.DialogParam9.clear();
    return Next::Stop;
}

void PrefixRun::UpdateLine(int line, const QString& entry, const PrefixBase& base, const PrefixSearch& search)
{
    const ViewSwitches view = ReadViewSwitches(base);
    if (view.TooManyFiles)
        return;
    LineUpdateCall call;
    // First and last line are the same: each call updates a single line.
    call.FirstLine = call.LastLine = line;
    call.TaskKey = request_.TaskKey;
    call.SingleMinute = true;
    // The order matters: everything is switched on, then the five match keys off, then the one key
    // searched by on again. Description or reference alone thus finds the article, while the
    // remaining choices stay at "Y" except workbook and document, which follow the base's view
    // settings.
    call.Choices.fill(QStringLiteral("Y"));
    for (const int key : {MatchDescription, MatchReference, MatchFamilly, MatchSupplier, MatchUserField})
        call.Choices[std::size_t(key)] = QStringLiteral("N");
    call.Choices[search.ByLabel ? MatchDescription : MatchReference] = QStringLiteral("Y");
    call.Choices[UpdateWorkbook] = view.Workbooks ? QStringLiteral("Y") : QStringLiteral("N");
    call.Choices[UpdateDocument] = view.Documents ? QStringLiteral("Y") : QStringLiteral("N");
    call.GivenBase = entry;
    // A label search is marked by a leading space, as in " BOLT"; a reference is passed without
    // one.
    call.SearchText = search.ByLabel ? QLatin1Char(' ') + search.Value : search.Value;
    call.SilentSingleLine = true;
    call.NeverAskForBase = request_.ImportRunToUpdate;
    call.Estimate = request_.Settings;
    QStringList log;
    // Caught for each line, so after the message the run goes on with the next one.
    try {
        if (UpdateLineFromDatabase(request_.Estimate, call, log))
            result_.Changed = true;
    } catch (const std::exception& error) {
        ui::MsgBox(Text(UpdateErrorText) + QStringLiteral("\r\r") + QString::fromUtf8(error.what()), ui::vbExclamation);
    }
}

PrefixRun::Next PrefixRun::LookUp(const PrefixedLine& line)
{
    const PrefixSearch search = ReadPrefixSearch(line.Text, defaultPrefix_, request_.ImportRun);
    const BasePrefixRow* row = FindBasePrefix(search.Prefix);
    if (!row)
        return UnknownPrefix(search.Prefix);
    const std::optional<PrefixBase> base = BaseOfEntry(row->base);
    if (!base || !BaseExists(*base)) {
        // The message shows the full path when the entry could be read, else the entry as it
        // stands in the table. Unlike an unknown prefix, a missing base ends the run in every
        // case.
        const QString where = base ? base->Folder + base->File : row->base;
        ui::MsgBox(Text(MissingBaseText) + QLatin1Char(' ') + where + QLatin1Char(' ') + Text(MissingBaseEnd),
                   ui::vbExclamation, Text(MissingBaseTitle));
        return Next::Stop;
    }
    // Changed only for the length of the run: ReplaceSelectedLinesFromBases puts the former
    // directory back.
    startup::G().CurrentDatabaseDirectory = base->Directory;
    // Tested before the kind of base, so a filter leads to the window for article and group bases
    // alike and no line is changed without a pick.
    if (search.Filter)
        return OpenForPick(row->base, *base, search);
    if (base->Group)
        InsertGroupForLine(line, row->base, *base, search);
    else
        UpdateLine(line.Line, row->base, *base, search);
    return Next::Go;
}

void PrefixRun::InsertGroupForLine(const PrefixedLine& line, const QString& entry, const PrefixBase& base,
                                   const PrefixSearch& search)
{
    startup::Globals& g = startup::G();
    g.DialogParam3 = search.ByLabel ? search.Value : QString();
    g.DialogParam4 = search.ByLabel ? QString() : search.Value;
    for (QString* param : {&g.DialogParam5, &g.DialogParam6, &g.DialogParam7})
        param->clear();
    // A line with quantity 0 hands over the marker instead of the number.
    // ReplaceSelectedLinesFromBases sets the value back to 0 after the run.
    g.DialogValue11 = line.Quantity == 0 ? NoQuantityMarker : line.Quantity;
    // The numbers were read before the run. If an earlier group made the task three lines longer,
    // the line read as 12 now stands at 15.
    const int current = line.Line + linesAdded_;
    if (request_.SelectLine)
        request_.SelectLine(current);
    // Done before the lines are counted below, so the line added after the last one does not enter
    // linesAdded_.
    if (request_.AddLineAfterLast && current == TaskLastLine())
        request_.AddLineAfterLast(current);
    const int before = TaskLineCount();
    // Runs on every way out, including the early return for a window already open. If the task
    // grows from 20 to 23 lines, 3 is added to the shift of the following lines.
    const auto countAdded = qScopeGuard([&] { linesAdded_ += TaskLineCount() - before; });
    if (QWidget* open = GroupWindowShowing(base.Folder + base.File)) {
        if (auto* groups = dynamic_cast<GroupWindowBase*>(open)) {
            g.DialogParam10.clear();
            bool import = true;
            groups->MatchTheGroup(g.DialogParam3, g.DialogParam4, import, true);
            open->raise();
            // Reads `import` as it stands after the search, and keeps a change made by an earlier
            // line.
            result_.Changed = result_.Changed || import;
        }
        return;
    }
    // With more than one line requested, the window is told to stay open, so that the next line
    // using this base finds it through GroupWindowShowing instead of loading it again.
    const bool several = request_.FirstLine != request_.LastLine;
    g.DialogParam9 = QStringLiteral("FORRETRIEVINGANDIMPORT");
    database::G().DataFileKindFilter = QStringLiteral("GRP");
    g.DialogParam12 = several ? QStringLiteral("KEEPOPEN") : QString();
    OpenDatabaseWindow(entry, true, request_.Owner);
    // A QPointer, because the window may be destroyed while the timer routine or the pending
    // events run; it is then null in the test further down.
    QPointer<QWidget> opened = GroupWindowShowing(base.Folder + base.File);
    // The window opens its base now rather than on its timer, and serves the request.
    if (auto* groups = dynamic_cast<GroupWindowBase*>(opened.data()))
        groups->Timer4_Timer();
    QCoreApplication::processEvents();
    // Emptied only after the window has read the request and the pending events are done; earlier,
    // it would find nothing to serve.
    g.DialogParam9.clear();
    g.DialogParam12.clear();
    if (several && opened) {
        // An interactive run closes these windows itself at its end. An import run leaves them to
        // the caller, through the request's list when there is one.
        if (!request_.ImportRun)
            groupWindowsToClose_.push_back(opened);
        else if (request_.GroupWindowsToClose)
            request_.GroupWindowsToClose->push_back(opened);
    }
    result_.Changed = true;
}

int PrefixRun::TaskLineCount() const
{
    return TaskLinesValue(QStringLiteral("COUNT(*)"));
}

int PrefixRun::TaskLastLine() const
{
    return TaskLinesValue(QStringLiteral("MAX(LineNumber)"));
}

// The result stays 0 when the query fails inside ErrorNumberOf. MAX over a task without lines is
// Null, which also converts to 0. The aggregate is pasted into the SQL, as a parameter can stand
// only for a value, so it must remain fixed text.
int PrefixRun::TaskLinesValue(const QString& aggregate) const
{
    int value = 0;
    dao::ErrorNumberOf([&] {
        dao::Recordset rows =
            request_.Estimate.OpenRecordset(QStringLiteral("SELECT %1 FROM Minute WHERE TaskIndex = ?").arg(aggregate),
                                            {request_.TaskKey}, dao::dbOpenSnapshot);
        value = rows.EOF_() ? 0 : rows(0).Value().toInt();
        rows.Close();
    });
    return value;
}

PrefixLookupResult PrefixRun::Run()
{
    int field = 0;
    const std::vector<PrefixedLine> lines = CollectLines(field);
    // Tells "no column to search in" apart from a run that simply had no filled lines.
    if (field == 0) {
        result_.NoField = true;
        return result_;
    }
    defaultPrefix_ = DefaultPrefix(request_.DefaultBase);
    for (const PrefixedLine& line : lines) {
        // The cancel mark is tested after the look-up, so the line in hand is finished before the
        // run ends.
        if (LookUp(line) == Next::Stop || startup::G().DialogParam14 == Cancel)
            break;
    }
    // Reached after a Stop or a cancel as well, so the windows kept open for further lines do not
    // stay behind.
    CloseGroupWindows(groupWindowsToClose_);
    return result_;
}

} // namespace

// A window closed in the meantime is a null pointer here, which dynamic_cast passes on as null, so
// it is skipped. The list is emptied, and a second call does nothing.
void CloseGroupWindows(std::vector<QPointer<QWidget>>& windows)
{
    for (const QPointer<QWidget>& window : windows)
        if (auto* groups = dynamic_cast<GroupWindowBase*>(window.data()))
            groups->CloseGroupWindow();
    windows.clear();
}

// With no default prefix, "ABC BOLT" gives prefix ABC and a label search for "BOLT", while
// "ABC123" gives ABC and a reference search for "123". With default XYZ, "ABC123" has no space in
// fourth place, so the prefix is XYZ and the whole text is the value.
PrefixSearch ReadPrefixSearch(const QString& text, const QString& defaultPrefix, bool importRun)
{
    QString searched = text.trimmed().toUpper();
    // The single base stands for texts that carry no prefix of their own.
    const bool withDefault = !defaultPrefix.isEmpty() && (searched.size() < 4 || searched.at(3) != QLatin1Char(' '));
    if (withDefault)
        searched = defaultPrefix;
    // A lone "ABC" becomes "ABC!", and "AB" becomes "AB!", so the prefix taken from it has three
    // characters.
    if (searched.size() < 4)
        searched += QLatin1Char('!');
    PrefixSearch search;
    search.Prefix = searched.left(3);
    if (withDefault) {
        search.Value = text.trimmed().toUpper();
        // Looks at the text before trimming, since the leading space is the only sign of a label
        // search when the default prefix is used.
        search.ByLabel = text.startsWith(QLatin1Char(' '));
    } else {
        search.Value = searched.mid(3).trimmed();
        search.ByLabel = searched.size() > 3 && searched.at(3) == QLatin1Char(' ');
    }
    // Whatever follows the marker is cut off the value. In an import run a text without the marker
    // loses its value altogether, so it cannot become a filter either.
    const QString marker = Text(LookupMarkerText).trimmed().toUpper();
    if (!marker.isEmpty() && search.Value.contains(marker))
        search.Value = search.Value.left(search.Value.indexOf(marker)).trimmed();
    else if (importRun)
        search.Value.clear();
    search.Filter = search.Value.contains(QLatin1Char('?')) || search.Value.contains(QLatin1Char('*'));
    return search;
}

PrefixLookupResult ReplaceSelectedLinesFromBases(const PrefixLookupRequest& request)
{
    startup::Globals& g = startup::G();
    // Remembered because each look-up sets the global to the directory of its own base.
    const int directory = g.CurrentDatabaseDirectory;
    PrefixLookupResult result;
    try {
        // A database error ends the run with a message, but the globals below are still put back
        // because the catch falls through to them.
        result = PrefixRun(request).Run();
    } catch (const dao::Error& error) {
        ui::MsgBox(Text(UpdateErrorText) + QStringLiteral("\r\r") + QString::number(error.Number()), ui::vbExclamation);
    }
    g.CurrentDatabaseDirectory = directory;
    g.DialogValue11 = 0;
    g.DialogParam12.clear();
    return result;
}

} // namespace transfer
