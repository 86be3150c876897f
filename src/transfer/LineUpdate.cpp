/*
 * Brings a range of lines in the estimate's Minute table up to date from the article bases named
 * in their DatabaseSource. UpdateLineFromDatabase makes one LineUpdateRun per call, and UpdateLine
 * takes each line through its keys, its base, the article and the write. The open base, its
 * discounts and the directory listings sit in LineUpdateSources, which a caller can hand from call
 * to call to avoid reopening and relisting. SingleMinute decides how problems surface: as message
 * boxes that may end the run, or as log entries after which the run goes on to the next line.
 */
#include "transfer/LineUpdate.h"

#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "database/Globals.h"
#include "discounts/NoPriceMarker.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/DatedBases.h"
#include "transfer/Globals.h"
#include "transfer/LineUpdateWrite.h"
#include "transfer/ShowRecord.h"
#include "transfer/UpdateDiscounts.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QLabel>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace transfer {

namespace {

using startup::Text;

constexpr int UpdateLineNumberBound = 10000; // line numbers stay below it
constexpr int UpdateLastDirectory = 10;
constexpr int UpdateProgressStep = 6;
constexpr int UpdateRequestMarkPosition = 3; // of FreeField: "R" or "S" on a line asking for a price
constexpr int SourceFilePartLength = 40;     // characters 5 to 44 of DatabaseSource
constexpr int StampedRegisteredLeast = 16;
constexpr int RegisteredLeast = 10;

const char* const UpdateKeyFields[] = {"Description", "Reference", "Familly", "Supplier", "UserDefinedField"};

// Where the panel says the line's base comes from: a moved line's newest copy from the
// supplier or the dated directory, else a base of the firm's own.
QString BaseKindText(bool moved, int directory)
{
    constexpr int LocalBaseText = 4529;
    if (moved && directory == SupplierBaseDirectory)
        return QStringLiteral("Internet");
    if (moved && directory == DatedBaseDirectory)
        return QStringLiteral("Intranet");
    return Text(LocalBaseText);
}

QString UpdateLineText(const dao::Recordset& record, const char* field)
{
    return record.Fields(QLatin1String(field)).Value().toString();
}

// Four is a minimum width: 7 gives "0007", while a five-digit number would keep all its digits.
QString FourDigits(int line)
{
    return QStringLiteral("%1").arg(line, 4, 10, QLatin1Char('0'));
}

// A base's name as the chosen-base list of an interactive run holds it: directory,
// " - ", the file in upper case without its stamp and extension.
QString RegisteredBaseName(int directory, const QString& file)
{
    // "PIPES [1234].TRB" has 16 characters, so its last ten go and "PIPES" is left after trimming.
    // A shorter name ending in "].TRB" falls to the second branch and loses only ".TRB". Both
    // sides of a comparison must come through here, since the chosen-base list is searched for
    // exactly this spelling.
    QString name = file.trimmed().toUpper();
    if (name.endsWith(QLatin1String("].TRB")) && name.size() >= StampedRegisteredLeast)
        name.chop(10);
    else if (name.endsWith(QLatin1String(".TRB")) && name.size() >= RegisteredLeast)
        name.chop(4);
    return database::TwoDigits(directory) + QStringLiteral(" - ") + name.trimmed();
}

// The base open for the lines of one source, kept while consecutive lines share it.
struct UpdateSourceBase {
    // Empty means that no base is ready for reading; OpenBase sets it only after a base has
    // passed, and UpdateLine relies on that.
    QString path;
    dao::Database database;
    dao::Recordset articles;
    std::optional<ArticleFields> fields; // of articles
    UpdateBaseKind kind;

    // The fields go before the recordset they were built on. Errors from closing are dropped, so
    // this also serves a base that opened only halfway or not at all.
    void close()
    {
        fields.reset();
        dao::ErrorNumberOf([&] { articles.Close(); });
        dao::ErrorNumberOf([&] { database.Close(); });
        articles = dao::Recordset();
        database = dao::Database();
        path.clear();
    }
};

} // namespace

// The bases a run reads, kept between calls when the caller shares them.
class LineUpdateSources {
public:
    // Runs when the last holder of the shared pointer lets go, so a caller that shares the sources
    // keeps the last base open until then.
    ~LineUpdateSources()
    {
        base.close();
        discounts.Close();
    }
    UpdateSourceBase base;
    UpdateDiscounts discounts;
    // Belongs to the open base and is kept beside it: a later call that finds the same path open
    // skips the discount check and still needs its result.
    bool discountMode = false;
    std::map<int, DatedBaseCatalogue> catalogues; // directories 9 and 10, listed once
    // Misses are remembered too, so a file that appears on disk while these sources are shared is
    // still reported as missing.
    QHash<QString, QString> filesOnDisk;          // a base's path as the disk spells it; empty: missing
    // A line's base file in its directory ("NN|file"): its newest dated copy and family, when dated.
    struct DatedResolution {
        // Can be true with newest empty: the name is dated, but the catalogue listed no copy. The
        // line then keeps the file it names.
        bool dated = false;
        QString newest; // empty: no copy listed
        QString family;
    };
    QHash<QString, DatedResolution> datedFiles;
};

std::shared_ptr<LineUpdateSources> MakeLineUpdateSources()
{
    return std::make_shared<LineUpdateSources>();
}

namespace {

// How a line's turn ends.
enum class LineEnd { Next, EndRun, LeaveLoop };

// The base a line's DatabaseSource names, the same for every line of that source in a call.
struct SourceBase {
    bool usable = false; // a base file of the database directories, never a path elsewhere
    int directory = 1;
    QString folder;
    QString file;   // in proper case; for a moved line its newest dated copy
    QString family; // of a dated base
    bool moved = false;
    bool chosen = false;           // among the chosen bases of a whole-estimate run
    QString source;                // "NN - file": the line's DatabaseSource once written
    // Three states: no value means not looked for yet, an empty string means looked for and
    // missing, and other text is the name found.
    std::optional<QString> onDisk; // the file as the disk spells it, once looked for; empty: missing
    QString path;                  // folder and onDisk
};

// One call's run over the lines of a task.
class LineUpdateRun {
public:
    // The initialisers depend on the order in which the members are declared: lineFields_ is built
    // on lines_, and base_, discounts_, discountMode_ and catalogues_ are references into
    // *sources_, so lines_ and sources_ must stay ahead of them.
    LineUpdateRun(const dao::Database& estimate, const LineUpdateCall& call, QStringList& log)
        : call_(call), log_(log), lines_(estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable)),
          lineFields_(lines_), sources_(call.Sources ? call.Sources : MakeLineUpdateSources()), base_(sources_->base),
          discounts_(sources_->discounts), discountMode_(sources_->discountMode), catalogues_(sources_->catalogues)
    {
        // Every Seek in this class passes task key and line number, so this index has to be
        // current before the first one.
        lines_.setIndex(QStringLiteral("IndexOnTaskAndLine"));
        // The two readings of Choices differ for values other than "Y" and "N": a blank entry
        // leaves its choice off, yet the key field at the same position is still read for the
        // search.
        for (std::size_t c = 0; c < choices_.size(); ++c)
            choices_[c] = call_.Choices[c] == QLatin1String("Y");
        for (std::size_t k = 0; k < keyRead_.size(); ++k)
            keyRead_[k] = call_.Choices[k] != QLatin1String("N");
    }
    LineUpdateRun(const LineUpdateRun&) = delete;
    LineUpdateRun& operator=(const LineUpdateRun&) = delete;

    bool Run(LineUpdateOutcome& outcome);

private:
    int TaskLastLine();
    bool Prepare();
    void ChooseFallbackBase(int first, int last);
    bool FindLine(int line);
    LineEnd UpdateLine(int line, int last);
    SourceBase& BaseOfSource(const QString& source);
    LineEnd OpenBase(int line, int last, const QString& path, int directory, bool moved);
    bool EvaluateWorkbook(int line, std::optional<WorkbookValues>& values);
    bool Ask(const QString& text, const QString& title = QString());
    void Log(int line, const QString& text);
    bool Interactive() const { return call_.SingleMinute; }

    // The call and the log are held by reference and must outlive the run.
    const LineUpdateCall& call_;
    QStringList& log_;
    dao::Recordset lines_;
    LineFields lineFields_;
    std::shared_ptr<LineUpdateSources> sources_;
    UpdateSourceBase& base_;
    UpdateDiscounts& discounts_;
    bool& discountMode_;
    std::map<int, DatedBaseCatalogue>& catalogues_;
    std::unique_ptr<ShowRecord> panel_;
    ui::EventPacer panelEvents_{ui::EventPacer::ProgressDrawnEveryMs};
    // The base of lines without their own (given, or chosen by the user).
    int fallbackDirectory_ = 0;
    QString fallbackFile_;
    // Set only by Prepare, so it stays false when the run is not interactive, whatever base the
    // call carries.
    bool givenBase_ = false;
    bool labelWritten_ = false;
    bool lineWritten_ = false;
    // The result of Run, with a meaning that depends on the mode: interactively it says a line was
    // written, otherwise that Log added a message.
    bool changed_ = false;
    bool currencyReported_ = false;
    const QDateTime now_ = QDateTime::currentDateTime(); // the AlterDate of the lines written
    LineUpdateOutcome* outcome_ = nullptr;
    std::array<bool, UpdateChoiceCount> choices_{};              // "Y"
    std::array<bool, std::tuple_size_v<ArticleKeys>> keyRead_{}; // the key fields not "N"
    // Kept per run and not in the shared sources, because an entry depends on this call's chosen
    // bases and fallback base.
    QHash<QString, SourceBase> sourceBases_;
    std::optional<int> foundLine_; // the task's line that is the current record, when FindLine found it
};

bool LineUpdateRun::Run(LineUpdateOutcome& outcome)
{
    outcome_ = &outcome;
    // The caller may give the range in either order: 12 to 5 runs as 5 to 12.
    int first = std::min(call_.FirstLine, call_.LastLine);
    int last = std::max(call_.FirstLine, call_.LastLine);
    if (!Interactive()) {
        // Cuts an open-ended range down to the lines that exist. An interactive run keeps its
        // range, and FindLine passes over the missing numbers.
        last = std::min(last, TaskLastLine());
    } else if (!Prepare()) {
        return changed_;
    } else {
        ChooseFallbackBase(first, last);
    }
    ui::BusyCursor hourglass;
    const auto stopped = [&](int line) { return call_.Progress && call_.Progress(line, last); };
    if (last > 0 && stopped(0))
        return changed_;
    LineEnd end = LineEnd::Next;
    for (int line = first; line <= last && end == LineEnd::Next; ++line) {
        if (line % UpdateProgressStep == 0 && stopped(line))
            break;
        end = UpdateLine(line, last);
    }
    if (end == LineEnd::EndRun) {
        outcome.Ended = true;
        return changed_;
    }
    if (end == LineEnd::Next && lineWritten_) {
        lines_.Seek(u"=", {call_.TaskKey, 0});
        if (!lines_.NoMatch()) {
            lines_.Edit(true);
            lines_.Fields(u"FreeDouble2").setValue(0);
            lines_.Update();
        }
    }
    return changed_;
}

int LineUpdateRun::TaskLastLine()
{
    // Seeking "<" lands on the last record ahead of the bound, so a task whose highest line is 37
    // gives 37. For a task without records that is some other task's record, which is why
    // TaskIndex is compared before the number is used.
    lines_.Seek(u"<", {call_.TaskKey, UpdateLineNumberBound});
    if (lines_.NoMatch() || UpdateLineText(lines_, "TaskIndex") != call_.TaskKey)
        return 0;
    return lines_.Fields(u"LineNumber").Value().toInt();
}

bool LineUpdateRun::Prepare()
{
    // Both parts are needed: a base without a search text, or the reverse, leaves the lines to
    // their own bases and keys.
    givenBase_ = !call_.GivenBase.trimmed().isEmpty() && !call_.SearchText.trimmed().isEmpty();
    if (givenBase_) {
        // "09 - Pipes.trb" gives directory 9 and, after trimming the blank at position 4, the file
        // "Pipes.trb".
        fallbackDirectory_ = call_.GivenBase.left(2).trimmed().toInt();
        fallbackFile_ = call_.GivenBase.mid(4).trimmed();
    }
    panel_ = std::make_unique<ShowRecord>(QApplication::activeWindow());
    panel_->Label1->setText(Text(4693));
    panel_->show();
    return true;
}

// Lines with keys and no base: the user may choose one base for them all.
void LineUpdateRun::ChooseFallbackBase(int first, int last)
{
    if (givenBase_ || call_.NeverAskForBase)
        return;
    bool needed = false;
    // The scan ends at the first line that needs a base, or at the first number missing from the
    // range, so lines behind a gap do not raise the question.
    for (int line = first; line <= last && !needed; ++line) {
        lines_.Seek(u"=", {call_.TaskKey, line});
        if (lines_.NoMatch())
            break;
        const QString source = UpdateLineText(lines_, "DatabaseSource");
        // Either part missing is enough: a directory number without a file name, or a file name
        // without a number, counts as no base.
        const bool noBase =
            source.left(2).trimmed().isEmpty() || source.mid(4, SourceFilePartLength).trimmed().isEmpty();
        needed = noBase && std::any_of(std::begin(UpdateKeyFields), std::end(UpdateKeyFields), [&](const char* key) {
                     return !UpdateLineText(lines_, key).trimmed().isEmpty();
                 });
    }
    if (!needed || ui::MsgBox(Text(6811) + QStringLiteral("\r\n\r\n") + Text(5228),
                              ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(6288)) != ui::vbYes)
        return;
    startup::Globals& g = startup::G();
    // The chooser answers through these globals. Clearing them first makes a cancelled dialog show
    // as empty instead of repeating an earlier reply.
    g.DialogReply.clear();
    g.DialogParam1.clear();
    database::G().DataFileKindFilter = QStringLiteral("TRB");
    g.DialogParam13 = QStringLiteral("LOCK");
    {
        database::GetDataF chooser(panel_.get());
        database::RunModal(chooser);
    }
    g.DialogParam13.clear();
    g.DialogParam8.clear();
    if (g.DialogReply.isEmpty() || g.DialogParam1.isEmpty())
        return;
    fallbackDirectory_ = g.CurrentDatabaseDirectory;
    fallbackFile_ = g.DialogReply.trimmed();
    // When the run is limited to a list of chosen bases, the base just picked joins it; otherwise
    // UpdateLine would skip the very lines it was picked for.
    if (g.DialogParam12.contains(QLatin1String(RegisteredBasesMarker)))
        g.DialogParam12 += QLatin1Char(';') + RegisteredBaseName(g.DialogParam2.toInt(), fallbackFile_);
}

// The reference points into the hash and holds only until another source is added. UpdateLine asks
// once per line and keeps it no longer than that line.
SourceBase& LineUpdateRun::BaseOfSource(const QString& source)
{
    auto known = sourceBases_.find(source);
    if (known != sourceBases_.end())
        return *known;
    // Stored before the checks, so an unusable source is remembered with usable false and is not
    // examined again.
    SourceBase& base = sourceBases_[source];
    const bool noSource = source.trimmed().isEmpty();
    // Five characters is the least that leaves a name in front of ".TRB". The separators are
    // refused because the name is later appended to the directory's folder.
    QString file = startup::ProperCase(givenBase_ || noSource ? fallbackFile_ : source.mid(4).trimmed());
    // A base of the database directories, never a path elsewhere.
    if (file.size() < 5 || !file.endsWith(QLatin1String(".TRB"), Qt::CaseInsensitive) ||
        file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')))
        return base;
    base.usable = true;
    // Text that is not a number converts to 0, which like anything above 10 becomes directory 1.
    int directory = noSource ? (fallbackFile_.isEmpty() ? 1 : fallbackDirectory_) : source.left(2).trimmed().toInt();
    if (directory < 1 || directory > UpdateLastDirectory)
        directory = 1;
    base.directory = directory;
    base.folder = database::DirectoryPath(directory);

    // The newest copy of a dated base.
    const QString datedKey = QString::number(directory) + QLatin1Char('|') + file;
    auto resolved = sources_->datedFiles.constFind(datedKey);
    if (resolved == sources_->datedFiles.cend()) {
        LineUpdateSources::DatedResolution dated;
        if (IsDatedDirectoryName(file, directory) && DatedNameStamp(file)) {
            auto catalogue = catalogues_.find(directory);
            // A directory is listed the first time a dated name in it turns up, and later names in
            // it use the same listing.
            if (catalogue == catalogues_.end())
                catalogue = catalogues_.emplace(directory, DatedBaseCatalogue(base.folder)).first;
            dated.dated = true;
            dated.family = database::ReadDatedName(file)->baseName;
            dated.newest = catalogue->second.NewestCopyOf(file).value_or(QString());
        }
        resolved = sources_->datedFiles.insert(datedKey, dated);
    }
    // Only a listed copy makes the line moved. From then on the line is matched by its reference,
    // unless the user gave the base, and base.source names the newer file.
    base.moved = resolved->dated && !resolved->newest.isEmpty();
    base.family = resolved->family;
    base.file = base.moved ? startup::ProperCase(resolved->newest) : file;
    base.source = database::TwoDigits(directory) + QStringLiteral(" - ") + base.file;
    // A moved line is compared under the name of its newest copy, so the chosen bases must list
    // that copy and not the older file still written in the line.
    const QString label = base.moved ? base.source : source;
    base.chosen = std::any_of(call_.ChosenBases.begin(), call_.ChosenBases.end(), [&](const QString& chosen) {
        return chosen.trimmed().compare(label.trimmed(), Qt::CaseInsensitive) == 0;
    });
    return base;
}

// Makes the task's line the current record: the record after the line before, when that
// one was found last and this is the next.
bool LineUpdateRun::FindLine(int line)
{
    if (foundLine_ == line - 1) {
        lines_.MoveNext();
        if (!lines_.EOF_() && lineFields_.lineNumber.Value().toInt() == line &&
            lineFields_.taskIndex.Value().toString() == call_.TaskKey) {
            foundLine_ = line;
            return true;
        }
    }
    lines_.Seek(u"=", {call_.TaskKey, line});
    // Cleared before the result is known: after a failed Seek there is no current record to step
    // on from.
    foundLine_.reset();
    if (lines_.NoMatch())
        return false;
    foundLine_ = line;
    return true;
}

// Next covers both a written line and a skipped one; the other two results end the loop in Run.
LineEnd LineUpdateRun::UpdateLine(int line, int last)
{
    if (!FindLine(line))
        return LineEnd::Next;
    const QString source = lineFields_.databaseSource.Value().toString();
    // The padding lets the mark be read at index 3 even when the field is empty or short.
    const QString freeField = lineFields_.freeField.Value().toString().leftJustified(10);

    // The keys, and the base file.
    ArticleKeys keys;
    // A copy for this line, because byReferenceOnly switches choices on and that must not reach
    // the following lines.
    std::array<bool, UpdateChoiceCount> choices = choices_;
    if (givenBase_) {
        // A leading blank in the search text asks for a search by description; without it the text
        // is taken as a reference.
        const bool byDescription = call_.SearchText.startsWith(QLatin1Char(' '));
        keys[byDescription ? MatchDescription : MatchReference] = call_.SearchText.trimmed();
    } else {
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (keyRead_[k])
                keys[k] = lineFields_.keys[k].Value().toString().trimmed();
    }
    const int encoding = lineFields_.encoding.Value().toInt();
    if (call_.Estimate.ThereAreRowInColsShown && (encoding == 1 || encoding == 2))
        return LineEnd::Next;
    SourceBase& base = BaseOfSource(source);
    if (!base.usable)
        return LineEnd::Next;
    const int directory = base.directory;
    const QString& folder = base.folder;
    const QString& file = base.file;
    const bool moved = base.moved;

    // A line asking for a price goes by its reference.
    const QChar mark = freeField.at(UpdateRequestMarkPosition);
    // "R" and "S" count at any time, "U" only while group changes are locked. A moved line is
    // never treated as a request.
    const bool requestMark = !moved && (mark == QLatin1Char('R') || mark == QLatin1Char('S') ||
                                        (mark == QLatin1Char('U') && call_.Estimate.GroupChangeIsLocked));
    LineRequest request;
    request.requestLine = requestMark && !call_.FromConfigurator;
    request.openRequest = request.requestLine && mark == QLatin1Char('R');
    // With the other keys out of the search, their fields are free to be written from the article,
    // so their choices are switched on. The loop needs the enumerators from WriteDescription to
    // WriteUserField to be consecutive.
    const auto byReferenceOnly = [&] {
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (k != std::size_t(MatchReference))
                keys[k].clear();
        for (int c = WriteDescription; c <= WriteUserField; ++c)
            choices[std::size_t(c)] = true;
    };
    // Taken before the keys are reduced to the reference. A moved line with only a description
    // therefore passes here and gets the message about its missing reference, instead of being
    // skipped in silence.
    const bool usableKey = std::any_of(keys.begin(), keys.end(), [](const QString& key) { return !key.isEmpty(); });
    if ((moved || requestMark) && !givenBase_)
        byReferenceOnly();

    // The chosen bases.
    if (Interactive()) {
        // Without the marker the list sets no limit. With it, the ";" in front ties the match to
        // the start of an entry.
        const QString& chosen = startup::G().DialogParam12;
        if (chosen.contains(QLatin1String(RegisteredBasesMarker)) &&
            !chosen.contains(QLatin1Char(';') + RegisteredBaseName(directory, file)))
            return LineEnd::Next;
    } else if (!base.chosen) {
        return LineEnd::Next;
    }
    if (!usableKey)
        return LineEnd::Next;
    if (Interactive()) {
        panel_->Label18->setText(BaseKindText(moved, directory));
        panel_->ShowKeys(keys, file, folder);
        panel_->Label13->setText(FourDigits(line));
        panelEvents_.LetEventsRun();
    }
    // A moved line is looked up by reference alone, so without one there is nothing to search for.
    if (moved && keys[MatchReference].isEmpty() && !givenBase_) {
        if (!Interactive()) {
            Log(line, Text(586));
            return LineEnd::Next;
        }
        return Ask(Text(3703) + QStringLiteral("\r\n") + Text(1385) + QStringLiteral("\r\n\r\n") + Text(3896))
                   ? LineEnd::Next
                   : LineEnd::EndRun;
    }

    // The disk is searched once per file: base.onDisk serves the other lines of this source, and
    // filesOnDisk serves later calls that share the sources.
    if (!base.onDisk) {
        auto known = sources_->filesOnDisk.constFind(folder + file);
        if (known == sources_->filesOnDisk.cend())
            known = sources_->filesOnDisk.insert(folder + file, startup::GetFirstMatchingFile(folder + file));
        base.onDisk = known.value();
        base.path = folder + *base.onDisk;
    }
    const QString& onDisk = *base.onDisk;
    if (onDisk.isEmpty()) {
        const QString name = moved ? base.family + QStringLiteral(" [DATE].TRB") : file;
        if (!Interactive()) {
            Log(line, Text(592) + QLatin1Char(' ') + name + QLatin1Char(' ') + Text(4871) + QLatin1Char(' ') + folder +
                          QLatin1Char('.'));
            return LineEnd::Next;
        }
        const QString text = Text(4121) + QLatin1Char(' ') + name + QLatin1Char(' ') + Text(4871) + QLatin1Char(' ') +
                             folder + QStringLiteral("\r\n") + Text(3896);
        // On the last line there is nothing left to continue with, so the message is shown without
        // the question.
        if (line < last)
            return Ask(text, Text(1224)) ? LineEnd::Next : LineEnd::EndRun;
        ui::MsgBox(text, ui::vbExclamation, Text(1224));
        outcome_->WarningShown = givenBase_;
        return LineEnd::Next;
    }
    const LineEnd opened = OpenBase(line, last, base.path, directory, moved);
    // Next with an empty path means that OpenBase has already reported the problem, and only this
    // line is given up.
    if (opened != LineEnd::Next || base_.path.isEmpty())
        return opened;
    // Has to wait until the base is open, because its kind is read from its contents.
    if (base_.kind.priceBook || (!moved && base_.kind.matchReference))
        byReferenceOnly();

    // The article: on the reference for a moved line or a reference base.
    bool found = false;
    // The first key that is filled, in the order listed, leads the search: a line with a reference
    // and a supplier but no description is sought by reference. An error during the search leaves
    // found false and is handled as a missing article.
    dao::ErrorNumberOf([&] {
        std::optional<int> firstKey;
        for (const int k : {MatchDescription, MatchReference, MatchSupplier, MatchFamilly, MatchUserField})
            if (!firstKey && !keys[std::size_t(k)].isEmpty())
                firstKey = k;
        found = firstKey && SeekArticleByKeys(base_.articles, keys, *firstKey);
    });
    request.fromConfigurator = call_.FromConfigurator;
    request.markEmptyPrices = call_.MarkEmptyPrices;
    if (!found) {
        if (!Interactive()) {
            Log(line, Text(587));
            return LineEnd::Next;
        }
        const bool marked = call_.FromConfigurator || request.requestLine;
        const QString text = Text(3700) + QLatin1Char(' ') + base_.path + QLatin1Char('.');
        if (marked) {
            // A configurator or request line is marked in the estimate itself and raises no
            // message box, so the loop goes on without asking.
            MarkLineNotFound(lines_, request, choices, call_.Estimate.Substitutes);
        } else if (line < last) {
            return Ask(text + QStringLiteral("\r\n\r\n") + Text(6062), Text(1048)) ? LineEnd::Next : LineEnd::EndRun;
        } else if (call_.FirstLine == call_.LastLine && call_.SilentSingleLine) {
            // The caller learns of the miss from the outcome instead of a message; this needs a
            // call for exactly one line.
            outcome_->SilentMiss = true;
            return LineEnd::Next;
        } else {
            ui::MsgBox(text, ui::vbExclamation, Text(1048));
        }
        outcome_->WarningShown = givenBase_;
        return LineEnd::Next;
    }

    // base_.fields can be dereferenced because a non-empty base_.path implies that OpenBase filled
    // it.
    LineWriter writer(lines_, lineFields_, base_.articles, *base_.fields, base_.kind, call_, choices);
    writer.SetSource(base.source, request, now_);
    if (discountMode_) {
        const ArticleDiscount discount = discounts_.Lookup(base_.articles);
        // Without a user the error is logged and the line is still written. Interactively, "No"
        // closes the discounts and leaves the loop before this line is written.
        if (!discount.error.isEmpty()) {
            if (!Interactive()) {
                Log(line, discount.error + QStringLiteral(".\n") + Text(3699));
            } else if (!Ask(discount.error + QStringLiteral("\r\n") + Text(3714))) {
                discounts_.Close();
                return LineEnd::LeaveLoop;
            }
        }
        writer.SetDiscount(discount);
    }
    // Evaluated before the write, so a user who stops over unreadable values leaves this line as
    // it was.
    std::optional<WorkbookValues> workbook;
    if (!EvaluateWorkbook(line, workbook))
        return LineEnd::LeaveLoop;
    const WrittenLine written = writer.Write(workbook);
    // These come after the write: a failed attachment is reported, but the line still counts as
    // updated.
    for (const QString& failure : written.attachmentFailures)
        if (!Interactive())
            log_ << Text(2528) + QLatin1Char(' ') + FourDigits(line) + QLatin1Char(' ') + failure;
        else
            ui::MsgBox(failure, ui::vbCritical);
    if (!written.unknownCurrency.isEmpty()) {
        if (!Interactive()) {
            // The log names the currency for each line concerned, while the message box appears
            // once per run.
            Log(line, Text(591) + QLatin1Char(' ') + written.unknownCurrency + QLatin1Char(' ') + Text(4870));
        } else if (!currencyReported_) {
            currencyReported_ = true;
            ui::MsgBox(Text(3915) + written.unknownCurrency + Text(527) + QStringLiteral("\r\n\r\n") + Text(948) +
                           QStringLiteral(" \r\n") + Text(3913),
                       ui::vbCritical, Text(1093));
        }
    }
    if (Interactive())
        changed_ = true;
    ++G().UpdatedLineCount;
    lineWritten_ = true;
    return LineEnd::Next;
}

// Opens the line's base unless it is the one open; a dated supplier base is
// checked for its discounts. With a problem base_.path stays empty.
LineEnd LineUpdateRun::OpenBase(int line, int last, const QString& path, int directory, bool moved)
{
    Q_UNUSED(last);
    // Consecutive lines of one source return here. After a failure the path is empty, so the next
    // line of that base tries, and reports, again.
    if (base_.path == path)
        return LineEnd::Next;
    base_.close();
    // Recorded before the attempt, so the outcome also names a base that could not be opened.
    outcome_->LastBasePath = path;
    dao::Workspace& workspace = startup::G().TheWorkspace;
    bool readOnly = false;
    int error = dao::ErrorNumberOf([&] { base_.database = workspace.OpenDatabase(path); });
    // Only this error gets a second attempt, this time read-only; any other goes straight to the
    // report below.
    if (error == 3051) {
        readOnly = true;
        error = dao::ErrorNumberOf([&] { base_.database = workspace.OpenDatabase(path, false, true); });
    }
    // Table, fields and kind succeed together or count as one failure, so UpdateLine never meets a
    // base that is only partly prepared.
    if (error == 0)
        error = dao::ErrorNumberOf([&] {
            base_.articles = base_.database.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
            base_.fields.emplace(base_.articles);
            base_.kind = ClassifyUpdateBase(base_.database, base_.articles);
        });
    std::optional<QString> problem;
    // Reset first, so that the setting of the previous base does not carry over to one that needs
    // no discount check.
    discountMode_ = false;
    if (error == 0 && moved && directory == SupplierBaseDirectory)
        discountMode_ = discounts_.CheckBase(base_.database, problem);
    if (error == 0 && !problem) {
        base_.path = path;
        return LineEnd::Next;
    }
    if (Interactive()) {
        const QString text =
            error != 0 ? Text(4179) + QStringLiteral("\r\n") + path + QStringLiteral("\r\n") + Text(4862) : *problem;
        if (!Ask(text))
            return LineEnd::EndRun;
        if (error == 0) { // the lines of this base go without discounts
            base_.path = path;
            return LineEnd::Next;
        }
    } else if (readOnly) {
        Log(line, Text(589) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(2625));
    } else if (error == 0) {
        Log(line, *problem);
    } else {
        Log(line, Text(593) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(4860));
    }
    // Closing empties the path, which tells UpdateLine to skip this line.
    base_.close();
    return LineEnd::Next;
}

// The values of the article's workbook, none when it has none or they cannot be read;
// false when the user, asked about unreadable values, leaves the run.
bool LineUpdateRun::EvaluateWorkbook(int line, std::optional<WorkbookValues>& values)
{
    if (!HasWorkbookToEvaluate(base_.articles))
        return true;
    const WorkbookEvaluation evaluation =
        EvaluateArticleWorkbook(base_.articles, WorkbookQuantity::EvenWithoutPrices, false);
    values = evaluation.values;
    // Other failures pass without a message, and the caller goes on with whatever values the
    // evaluation returned.
    if (evaluation.failure != WorkbookFailure::ValuesUnreadable)
        return true;
    const QString description = UpdateLineText(base_.articles, "Description").trimmed();
    const QString reference = UpdateLineText(base_.articles, "Reference").trimmed();
    if (!Interactive()) {
        log_ << Text(2528) + QLatin1Char(' ') + FourDigits(line) + QLatin1Char(' ') + Text(6565) + QLatin1Char(' ') +
                    description + QStringLiteral(" / ") + reference;
        return true;
    }
    return Ask(Text(6565) + QStringLiteral("\r\r") + description + QStringLiteral(" / ") + reference, Text(2457));
}

// Yes/No with "continue?" after two line breaks: true for Yes.
bool LineUpdateRun::Ask(const QString& text, const QString& title)
{
    return ui::MsgBox(text + QStringLiteral("\r\n\r\n") + Text(6060), ui::vbYesNo | ui::vbQuestion, title) == ui::vbYes;
}

void LineUpdateRun::Log(int line, const QString& text)
{
    // The task's label precedes its first message only, so a task without such messages leaves no
    // heading in the log.
    if (!labelWritten_) {
        log_ << call_.TaskLabel;
        labelWritten_ = true;
    }
    changed_ = true;
    log_ << Text(2528) + QLatin1Char(' ') + FourDigits(line) + QLatin1Char(' ') + text;
}

} // namespace

// The result is that of Run: a line written when interactive, a message logged otherwise.
bool UpdateLineFromDatabase(const dao::Database& estimate, const LineUpdateCall& call, QStringList& log,
                            LineUpdateOutcome* outcome)
{
    // Stands in when the caller wants no outcome, so the run can write to one without testing for
    // null.
    LineUpdateOutcome ignored;
    LineUpdateOutcome& out = outcome ? *outcome : ignored;
    out = LineUpdateOutcome();
    if (call.FirstLine == 0 || call.LastLine == 0) {
        if (call.SingleMinute)
            ui::MsgBox(Text(5940), ui::vbExclamation);
        return false;
    }
    LineUpdateRun run(estimate, call, log);
    return run.Run(out);
}

} // namespace transfer
