/*
 * Finds, opens and searches the article base that a virtual record names. OpenVirtualSource must
 * come first: it checks the record's directory and file name, picks the newest copy of a dated
 * base and opens it unless it is already open; FindVirtualSourceArticle then searches run.articles
 * by the record's keys. Both work on one VirtualSourceRun, whose source part is reset at a change
 * of base while the discount base and the directory listings last for the whole run. Trouble with
 * a source mostly ends in AskSourceQuestion, whose answer the caller must act on.
 */
#include "transfer/VirtualSource.h"

#include "transfer/DatedBases.h"

#include "database/ArticleDatabase.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/ArticleTransfer.h"
#include "transfer/UpdateDiscounts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace transfer {

using startup::Text;

namespace {

constexpr int ExtendedSourceFields = 100;
constexpr int PriceBookLeastFields = 26;
constexpr int ForcedPriceFields = 25;
// The count includes the record the scan starts on, so a scan looks at that record and up to 100
// neighbours in its direction.
constexpr int SourceScanLength = 101;
constexpr int FirstSourceFieldName = 28;
constexpr int LastSourceFieldName = 87;

// A null value reads as an empty string, which the key search takes as "matches anything".
QString RecordText(const dao::Recordset& record, const char* field)
{
    return TransferField(record, QLatin1String(field)).toString();
}

// The error number is dropped on purpose of the flow: a refused write does not stop the transfer,
// which goes on with the value held in memory.
void StoreSourceField(dao::Recordset& record, const char* field, const QVariant& value)
{
    dao::ErrorNumberOf([&] {
        record.Edit();
        record.Fields(QLatin1String(field)).setValue(value);
        record.Update();
    });
}

} // namespace

void ReadSourceExtendedNames(VirtualSourceRun& run)
{
    const ExtendedCaptions captions = ReadExtendedCaptions(run.database);
    run.coeffMT = captions.coeffMT;
    run.coeffWF = captions.coeffWF;
    run.fieldNames = captions.fieldNames;
    run.languages = captions.languages;
}

namespace {

// Opens remises.rem once a run on the maker's code; a question when the code
// or the base's name does not agree (its tables then stay closed).
SourceOutcome OpenRunDiscountBase(VirtualSourceRun& run, const QString& discountPath, const QString& databaseName,
                                  bool privateBase)
{
    // Set before the attempt, so that a failed opening is not tried again for the next source of
    // the same run; closeAll clears it.
    run.discountBaseOpen = true;
    SourceOutcome outcome = SourceOutcome::Ready;
    const int error = dao::ErrorNumberOf([&] {
        run.discountDatabase = startup::G().TheWorkspace.OpenDatabase(discountPath);
        dao::Recordset header = run.discountDatabase.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        header.setIndex(QStringLiteral("FABIndex"));
        header.Seek(u"=", {run.codeFab});
        if (header.NoMatch()) {
            // The return leaves only the lambda, with error 0; the user's answer travels out in
            // `outcome`.
            outcome = AskSourceQuestion(Text(4055) + QLatin1Char(' ') + run.codeFab + QLatin1Char(' ') + Text(2596));
            return;
        }
        // The name is compared only for a base that is not private; a private one needs just its
        // maker's code in the Header table.
        if (!privateBase &&
            !database::IsSameDatabaseName(header.Fields(QStringLiteral("DatabaseName")).Value().toString(),
                                          databaseName, false)) {
            outcome = AskSourceQuestion(Text(3837));
            return;
        }
        header.Close();
        run.discountRecordset = run.discountDatabase.OpenRecordset(QStringLiteral("remises"), dao::dbOpenTable);
        run.discountRecordset.setIndex(QStringLiteral("MainIndex"));
        // The context table may be absent. Its own error guard keeps that from counting as a
        // failure of the whole discount base.
        dao::ErrorNumberOf([&] {
            run.contextRebatesRecordset =
                run.discountDatabase.OpenRecordset(QStringLiteral("ContextualRebates"), dao::dbOpenTable);
            run.contextRebatesRecordset.setIndex(QStringLiteral("ContextRebateIndex"));
        });
    });
    if (error == 0)
        return outcome;
    // Reached when the base, its Header or its remises table raised an error. The flag makes the
    // transfer loop stop after this article, whether it is skipped or goes unchanged.
    run.endsAfterArticle = true;
    return AskSourceQuestion(Text(3273));
}

// A supplier source of directory 9: discount-coded when its Header says so.
SourceOutcome SetUpSourceDiscounts(VirtualSourceRun& run)
{
    // A Header that cannot be read lets the source go on as one without discount codes, while a
    // readable one that is not discount-coded puts a question.
    const SupplierHeader header = ReadSupplierHeader(run.database);
    if (!header.read)
        return SourceOutcome::Ready;
    if (!header.discountCoded())
        return AskSourceQuestion(Text(4038));
    if (!QFileInfo::exists(DiscountBasePath()))
        return AskSourceQuestion(Text(3515));
    // Set for each such source, even when the discount base is already open, because
    // OpenVirtualSource clears the flag at every change of base.
    run.discountCoded = true;
    run.codeFab = header.supplierCode.toUpper().trimmed();
    if (run.discountBaseOpen)
        return SourceOutcome::Ready;
    return OpenRunDiscountBase(run, DiscountBasePath(), header.databaseName, header.privateBase());
}

} // namespace

bool OpenSourceArticles(VirtualSourceRun& run, const QString& path, bool& empty)
{
    dao::Workspace& workspace = startup::G().TheWorkspace;
    bool openFailed = false;
    empty = false;
    const int error = dao::ErrorNumberOf([&] { run.database = workspace.OpenDatabase(path); });
    // Only error 3051 is worth a second try, read-only; any other error counts as a failed
    // opening. The readOnly flag later keeps descriptions from being written to this base.
    if (error == 3051) {
        run.readOnly = true;
        openFailed = dao::ErrorNumberOf([&] { run.database = workspace.OpenDatabase(path, false, true); }) != 0;
    } else {
        openFailed = error != 0;
    }
    if (!openFailed)
        openFailed = dao::ErrorNumberOf([&] {
                         // MoveFirst has its own guard, so a table without records gives `empty`
                         // and not a failed opening. The function then still returns true, and the
                         // caller must look at `empty` as well.
                         run.articles = run.database.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
                         // The first record tells, where a count would read the whole table.
                         empty = dao::ErrorNumberOf([&] { run.articles.MoveFirst(); }) != 0 || run.articles.EOF_();
                         run.kind = SourceKindOf(run.articles.Fields().Count());
                     }) != 0;
    if (!openFailed && run.kind == SourceKind::Extended)
        ReadSourceExtendedNames(run);
    return !openFailed;
}

namespace {

SourceOutcome OpenSourceBase(VirtualSourceRun& run, const QString& path)
{
    if (!QFileInfo::exists(path)) {
        // lastOpened already holds this path when the question is put. Clearing it makes the next
        // record of the same source try the file again instead of taking it for open.
        const SourceOutcome answer =
            AskSourceQuestion(Text(4121) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(2592));
        run.lastOpened.clear();
        return answer;
    }
    bool empty = false;
    const bool openFailed = !OpenSourceArticles(run, path, empty);
    // The discount set-up comes before the test for an empty table, so a stamped supplier base may
    // put its discount question first.
    if (!openFailed && run.directory == SupplierBaseDirectory && HasFourCharacterStamp(path)) {
        const SourceOutcome discounts = SetUpSourceDiscounts(run);
        if (discounts != SourceOutcome::Ready)
            return discounts;
    }
    if (openFailed || empty) {
        const SourceOutcome answer = AskSourceQuestion(Text(openFailed ? 1051 : 3762));
        run.lastOpened.clear();
        return answer;
    }
    return SourceOutcome::Ready;
}

// An empty key is passed over, so five empty keys match any record. The record's value is trimmed
// but the key is not: callers must hand in trimmed keys, or a key with an outer blank matches
// nothing.
bool SourceKeyMatches(const dao::Recordset& articles, const ArticleKeys& keys)
{
    // The names stand in the order of ArticleKeys, since the index of a key picks its field.
    static const char* const fields[] = {"Description", "Reference", "Familly", "Supplier", "UserDefinedField"};
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!keys[i].isEmpty() && RecordText(articles, fields[i]).trimmed().compare(keys[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Up to 101 records from the current one, backwards or forwards.
bool ScanForSourceArticle(dao::Recordset& articles, const ArticleKeys& keys, bool forwards)
{
    // On success the matching record stays current. On failure the position has moved, possibly
    // past either end, and the caller has to restore it before scanning the other way.
    for (int n = 0; n < SourceScanLength && !articles.BOF() && !articles.EOF_(); ++n) {
        if (SourceKeyMatches(articles, keys))
            return true;
        forwards ? articles.MoveNext() : articles.MovePrevious();
    }
    return false;
}

} // namespace

ExtendedCaptions ReadExtendedCaptions(const dao::Database& base)
{
    ExtendedCaptions captions;
    // An error here leaves the captions read so far and the defaults for the rest: flags false,
    // names empty.
    dao::ErrorNumberOf([&] {
        dao::Recordset names = base.OpenRecordset(QStringLiteral("XtendedFields"), dao::dbOpenTable);
        names.setIndex(QStringLiteral("IndexOnPosition"));
        names.MoveFirst();
        // Padding to 100 characters makes positions 1 and 2 readable even when the field is empty.
        // With " X" the first flag is true and the second false.
        const QString flags = names.Fields(QStringLiteral("FutureUse")).Value().toString().leftJustified(100);
        captions.coeffMT = flags.at(1) == QLatin1Char('X');
        captions.coeffWF = flags.at(2) == QLatin1Char('X');
        // Runs over positions 28 to 92: 28 to 87 go to fieldNames under their own number, 88 to 92
        // to languages 0 to 4.
        for (int position = FirstSourceFieldName; position < FirstLanguageField + 5; ++position) {
            QString name;
            // Guarded one position at a time, so that a position that fails gives a blank name and
            // the loop goes on.
            dao::ErrorNumberOf([&] {
                names.Seek(u"=", {position});
                if (!names.NoMatch())
                    name = names.Fields(1).Value().toString();
            });
            if (position <= LastSourceFieldName) {
                captions.fieldNames[std::size_t(position)] = name;
                continue;
            }
            // A caption never filled in is blanked, so it cannot be taken for a language of the
            // estimate.
            if (name.startsWith(QLatin1String("Language")) || name.startsWith(QLatin1String("Text Field")))
                name.clear();
            if (name.endsWith(QLatin1Char('\n')))
                name.chop(1);
            captions.languages[std::size_t(position - FirstLanguageField)] = name;
        }
    });
    return captions;
}

// The tests run from the narrowest down: exactly 100 fields is Extended, any other count from 26
// up (99 or 101, say) is PriceBook, exactly 25 is ForcedPrice, and fewer is Plain.
SourceKind SourceKindOf(int fieldCount)
{
    return fieldCount == ExtendedSourceFields   ? SourceKind::Extended
           : fieldCount >= PriceBookLeastFields ? SourceKind::PriceBook
           : fieldCount == ForcedPriceFields    ? SourceKind::ForcedPrice
                                                : SourceKind::Plain;
}

// Any error on opening counts as "no such table"; the table is closed again at once, as only its
// presence matters.
bool HasMatchReferenceTable(const dao::Database& base)
{
    return dao::ErrorNumberOf(
               [&] { base.OpenRecordset(QStringLiteral("MatchReference"), dao::dbOpenTable).Close(); }) == 0;
}

bool SeekArticleByKeys(dao::Recordset& articles, const ArticleKeys& keys, int first)
{
    enum Key { Description, Reference, Family, Supplier, UserField };
    static const char* const indexes[] = {"IndexOnDescription", "IndexOnReference", "IndexOnFamilly", "IndexOnSupplier",
                                          "IndexOnUserDefinedKey"};
    // Each index's key fields: its own first, then the others in the order
    // description, reference, supplier, family, user field.
    std::vector<Key> order = {Description, Reference, Supplier, Family, UserField};
    // `first` must lie between 0 and 4, as it indexes the table of indexes. With 1 the order
    // becomes reference, description, supplier, family, user field, to suit the composite index
    // IndexOnReference.
    const Key chosen = Key(first);
    order.erase(std::find(order.begin(), order.end(), chosen));
    order.insert(order.begin(), chosen);
    QVariantList values;
    // Empty keys are sent too, as empty strings; these sort ahead of other text, so ">=" tends to
    // land at the start of the articles sharing the first key.
    for (Key key : order)
        values << keys[std::size_t(key)];
    if (articles.Index() != QLatin1String(indexes[chosen]))
        articles.setIndex(QLatin1String(indexes[chosen]));
    articles.Seek(u">=", values);
    // When all records sort before the keys, ">=" finds nothing and "<=" takes the nearest one
    // below. Both fail on an empty table.
    if (articles.NoMatch())
        articles.Seek(u"<=", values);
    if (articles.NoMatch())
        return false;
    // The backward scan leaves this record, so its bookmark is what lets the forward scan start
    // from the same place. The seek alone proves nothing: a record counts only once
    // SourceKeyMatches accepts it.
    const QByteArray sought = articles.Bookmark();
    if (ScanForSourceArticle(articles, keys, false))
        return true;
    articles.setBookmark(sought);
    return ScanForSourceArticle(articles, keys, true);
}

SourceOutcome AskSourceQuestion(const QString& text)
{
    // The answer is never Ready, so callers can return it as the final word on the article.
    // Closing the box counts as Cancel, like anything but Yes and No.
    const int answer =
        ui::MsgBox(text + QStringLiteral("\r\n\r\n") + Text(2112), ui::vbYesNoCancel | ui::vbQuestion, Text(2440));
    return answer == ui::vbYes  ? SourceOutcome::Unchanged
           : answer == ui::vbNo ? SourceOutcome::Skip
                                : SourceOutcome::Cancel;
}

void VirtualSourceRun::closeAll()
{
    // Each close is guarded by itself, since the discount tables may never have been opened and
    // one failure must not keep the others from closing. The recordsets go before their database.
    close();
    dao::ErrorNumberOf([&] { discountRecordset.Close(); });
    dao::ErrorNumberOf([&] { contextRebatesRecordset.Close(); });
    dao::ErrorNumberOf([&] { discountDatabase.Close(); });
    discountBaseOpen = false;
}

void VirtualSourceRun::close()
{
    dao::ErrorNumberOf([&] { articles.Close(); });
    dao::ErrorNumberOf([&] { database.Close(); });
    // Fresh objects replace the closed ones, and the cleared lastOpened forces the next record to
    // open its source anew.
    articles = dao::Recordset();
    database = dao::Database();
    lastOpened.clear();
}

int DatedIssueKey(const QString& fileName)
{
    const std::optional<DatedStamp> stamp = DatedNameStamp(fileName);
    // Year before month makes the keys sort by age: month 3 of 2024 gives 20240003, above 20230012
    // for month 12 of 2023.
    return stamp ? stamp->year * 10000 + stamp->month : 0;
}

QString NewestCopyName(VirtualSourceRun& run, int directory, const QString& name)
{
    // A name that is neither dated nor a web form is returned as it is, without listing the
    // directory.
    if (!IsDatedDirectoryName(name, directory) || (DatedIssueKey(name) == 0 && !IsWebBaseName(name)))
        return name;
    // The catalogue is built at the first need of a directory and kept in the run, so later
    // records of that directory look it up without a new listing.
    auto listed = run.newestByDirectory.find(directory);
    if (listed == run.newestByDirectory.end())
        listed = run.newestByDirectory
                     .emplace(directory, DatedBaseCatalogue(startup::G().DatabaseDirectories[std::size_t(directory)]))
                     .first;
    const std::optional<QString> newest = listed->second.NewestCopyOf(name);
    return newest ? startup::ProperCase(*newest) : name;
}

SourceOutcome OpenVirtualSource(VirtualSourceRun& run, dao::Recordset& record, bool mayWrite)
{
    const QString description = RecordText(record, "Description");
    const QString reference = RecordText(record, "Reference");
    const QVariant storedDirectory = TransferField(record, QStringLiteral("DatabaseSourcePath"));
    // A missing directory reads as 0 below in any case; storing it only completes the record where
    // writing is allowed.
    if ((!storedDirectory.isValid() || storedDirectory.isNull()) && mayWrite)
        StoreSourceField(record, "DatabaseSourcePath", 0);
    const int directory = storedDirectory.toInt();
    QString name = RecordText(record, "DatabaseSourceName").trimmed();
    // The placeholder is put in even when it cannot be stored, so a record without a name always
    // ends in the message and Skip further down.
    if (name.isEmpty()) {
        name = QString::fromLatin1(UnknownSourceName);
        if (mayWrite)
            StoreSourceField(record, "DatabaseSourceName", name);
    }
    const QString named = description + QStringLiteral(" / ") + reference + QLatin1Char(' ');
    // The name is joined to a folder below, so it has to be a bare file name; a path inside it is
    // refused.
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))) {
        ui::MsgBox(Text(3916) + QLatin1Char(' ') + named + Text(2590), ui::vbCritical, Text(4973));
        return SourceOutcome::Skip;
    }
    // Compared letter for letter, hence before ProperCase may change the name's letters.
    if (name == QLatin1String(UnknownSourceName)) {
        ui::MsgBox(Text(3778) + QLatin1Char(' ') + named + Text(4838), ui::vbCritical, Text(1226));
        return SourceOutcome::Skip;
    }
    // A directory number outside the database directories names no base.
    if (directory < 0 || directory > DatedBaseDirectory) {
        ui::MsgBox(Text(3916) + QLatin1Char(' ') + named + Text(2590), ui::vbCritical, Text(4973));
        return SourceOutcome::Skip;
    }
    name = startup::ProperCase(name);
    // Taken from the recorded name, before the newest copy replaces it, and before the early
    // return, so that it is right for a reused base too.
    run.dated = IsDatedDirectoryName(name, directory) && DatedIssueKey(name) != 0;
    name = NewestCopyName(run, directory, name);
    const QString folder = startup::G().DatabaseDirectories[std::size_t(directory)].trimmed();
    // The file as the disk spells it.
    const QString onDisk = startup::GetFirstMatchingFile(folder + name);
    // When no file matches, the recorded name stays in the path, and OpenSourceBase shows it in
    // its question.
    const QString path = folder + (onDisk.isEmpty() ? name : onDisk);
    // Consecutive records of one source stop here and keep the open base with its kind, names and
    // flags.
    if (path.toUpper() == run.lastOpened)
        return SourceOutcome::Ready;
    // What belongs to the former source is reset from here on. close() empties lastOpened, so the
    // new path must be stored after it, not before.
    run.close();
    run.kind = SourceKind::Plain;
    run.readOnly = run.coeffMT = run.coeffWF = run.discountCoded = false;
    run.fieldNames.fill(QString());
    run.languages.fill(QString());
    run.lastOpened = path.toUpper();
    run.directory = directory;
    run.openedName = name;
    return OpenSourceBase(run, path);
}

SourceOutcome FindVirtualSourceArticle(VirtualSourceRun& run, const dao::Recordset& record, int keepMode, int treeField)
{
    enum Key { Description, Reference, Family, Supplier, UserField };
    std::array<QString, 5> keys = {RecordText(record, "Description").trimmed(),
                                   RecordText(record, "Reference").trimmed(), RecordText(record, "Familly").trimmed(),
                                   RecordText(record, "Supplier").trimmed(),
                                   RecordText(record, "UserDefinedField").trimmed()};
    // The table test stands last because it opens a table; a dated or price book source makes it
    // needless.
    const bool byReference = run.dated || run.kind == SourceKind::PriceBook || HasMatchReferenceTable(run.database);
    if (byReference)
        for (Key key : {Description, Family, Supplier, UserField})
            keys[key].clear();
    constexpr int keepsDescription = 4;
    // The modes are sums of 1, 2 and 4, so 4 and above means that the description is the record's
    // own and cannot identify the source article.
    if (keepMode >= keepsDescription)
        keys[Description].clear();
    // The tree field holds the record's place in the virtual base's own tree.
    switch (treeField) {
    case -1: break;
    // A key used as the tree's place may differ from the source's value, so it is dropped from the
    // search. The tree's numbers are not those of Key: 1 is the family, 2 the supplier, 0 the
    // reference and others the user field. A dated base keeps its reference, the one key left to
    // it.
    case 1: keys[Family].clear(); break;
    case 2: keys[Supplier].clear(); break;
    case 9: break;
    case 0:
        if (!run.dated)
            keys[Reference].clear();
        break;
    default: keys[UserField].clear(); break;
    }
    // The first key left chooses the index. With only a supplier, `first` is 3 and IndexOnSupplier
    // is used; with none left there is nothing to seek, and the user decides.
    const auto first = std::find_if(keys.begin(), keys.end(), [](const QString& key) { return !key.isEmpty(); });
    if (first == keys.end()) {
        ui::MsgBox(Text(5987) + QLatin1Char('\r') + Text(1487), ui::vbExclamation, Text(5245));
        return AskSourceQuestion(Text(3706));
    }
    bool found = false;
    const int error =
        dao::ErrorNumberOf([&] { found = SeekArticleByKeys(run.articles, keys, int(first - keys.begin())); });
    // An error during the search and a search without a match put different questions; neither
    // stops the run unless the user cancels.
    if (error != 0)
        return AskSourceQuestion(Text(3706));
    return found ? SourceOutcome::Ready : AskSourceQuestion(Text(3705));
}

} // namespace transfer
