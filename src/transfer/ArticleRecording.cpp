/*
 * Copies lines of the estimate's Minute table into articles of an article base, and back into the
 * bases the lines came from. RecordLinesIntoArticleBase writes the requested lines into one base,
 * while WriteLinesBackToTheirBases opens, line by line, the base named in the line's
 * DatabaseSource and updates articles found there. Both read the lines into memory first, then
 * open the base, classify it, look the article up, put the needed questions and store, and last
 * stamp the line in Minute. The search leaves its hit as the current record of the shared
 * recordset, and the later steps work on that position, so nothing may move it in between. What
 * the user answers for a whole run lives in small state structures owned by the run.
 */
#include "transfer/ArticleRecording.h"

#include "attachments/AutomaticReferences.h"
#include "attachments/LineAttachments.h"
#include "database/DirectoryFiles.h"
#include "database/FieldFiles.h"
#include "database/RightsFile.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/RegistryServices.h"
#include "startup/WindowSlots.h"
#include "transfer/ArticleTransfer.h"
#include "transfer/ArticleWorkbook.h"
#include "transfer/GroupRecording.h"
#include "transfer/OverWriteArticles.h"
#include "transfer/ShowRecord.h"
#include "transfer/VirtualSource.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLabel>

#include <algorithm>
#include <memory>

namespace transfer {

using startup::Text;

// Kept apart from the other files of the folder, which share one unity build.
namespace recording {

// A base whose Description field is shorter than this, or whose Reference is shorter than
// OldReferenceSize, is refused as an old layout.
constexpr int OldDescriptionSize = 250;
constexpr int OldReferenceSize = 50;
// Scan counts from 0 up to and including this number, so it tests at most 102 records in a
// direction.
constexpr int ScanLength = 101;
constexpr int LastUserNameSize = 25;
// MarkLine cuts the source to this length. The directory prefix such as "03 - " takes 5 of the 40
// characters, which leaves 35 for the file name.
constexpr int SourceFieldSize = 40;
// Directory numbers run from 1 to this one; NumberedBaseOfSource refuses others.
constexpr int DirectoryCount = 10;
// A user column whose shown name begins with this text counts as unnamed.
constexpr int DefaultUserColumnNameText = 1452;
// A discount-coded base with a stamped name is taken without a question when this is the current
// directory.
constexpr int SupplierDirectory = 9;
// Starts the UserDefinedField of records that the search passes over when the request has
// rowsInColumns set.
constexpr char RecordMark[] = "RECORD ";
constexpr int InformationWorkbook = -1; // RealDotHeight of a workbook that gives the article no values

// Description, reference, family, supplier, user field: the order of the progress panel and the overwrite question.
enum Key { KeyDescription, KeyReference, KeyFamily, KeySupplier, KeyUserField };

// One minute line's values, read once.
struct Line {
    // LineNumber in Minute; together with the request's taskKey it selects the record in the
    // updates.
    int number = 0;
    QHash<QString, QVariant> values; // by upper-case field name
    QByteArray attachment;           // the DataTextString's file bytes

    // The field name may come in any case. A field that is missing gives an invalid QVariant,
    // which text() turns into an empty string and real() into 0.
    QVariant value(const QString& field) const { return values.value(field.toUpper()); }
    QString text(const char* field) const { return value(QLatin1String(field)).toString(); }
    double real(const QString& field) const { return value(field).toDouble(); }
    // The order must stay that of enum Key, which indexes the result. Carriage returns leave the
    // description here and again on the article's side in MatchOf, so that a description of
    // several lines can match.
    ArticleKeys keys() const
    {
        return {startup::RemoveCarriageReturns(text("Description")).trimmed(), text("Reference").trimmed(),
                text("Familly").trimmed(), text("Supplier").trimmed(), text("UserDefinedField").trimmed()};
    }
    // Has the form "03 - Steel.trb": the directory number in the first two characters, the file
    // name from position 4 on, once trimmed.
    QString source() const { return text("DatabaseSource").trimmed(); }
};

// The keys come trimmed from Line::keys, so a line holding nothing but blanks has no key.
bool HasAnyKey(const ArticleKeys& keys)
{
    return std::any_of(keys.begin(), keys.end(), [](const QString& key) { return !key.isEmpty(); });
}

// A "[" with "]" five characters after it: a supplier's or dated base.
bool IsStamped(const QString& name)
{
    // In "Steel[0124].trb" the bracket opens at 5 and closes at 10, so the name is stamped; in
    // "Steel[24].trb" it closes at 8 and the name is not. The first "[" and the first "]" after it
    // decide.
    const int open = name.indexOf(QLatin1Char('['));
    return open >= 0 && name.indexOf(QLatin1Char(']'), open) == open + 5;
}

// Takes the values from snapshots before a base is written to, in the order of request.lines.
// Later changes to Minute do not reach these copies, which is why GiveAutomaticReference updates
// its line by hand.
std::vector<Line> ReadLines(const MinuteLinesForArticles& request)
{
    std::vector<Line> lines;
    // An error ends the reading, and the lines read up to then are still returned.
    dao::ErrorNumberOf([&] {
        for (const int number : request.lines) {
            dao::Recordset r = request.estimate.OpenRecordset(
                QStringLiteral("SELECT * FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
                {request.taskKey, number}, dao::dbOpenSnapshot);
            // A number without a record in Minute is passed over, so the result can be shorter
            // than request.lines.
            if (r.EOF_())
                continue;
            Line line{number, {}, {}};
            const dao::FieldCollection fields = r.Fields();
            for (int f = 0; f < fields.Count(); ++f)
                line.values.insert(fields[f].Name().toUpper(), fields[f].Value());
            // Guarded on its own: when the attachment cannot be read, the line is still taken with
            // its other values.
            dao::ErrorNumberOf(
                [&] { database::ReadFieldBytes(r.Fields(QStringLiteral("DataTextString")), line.attachment); });
            lines.push_back(std::move(line));
        }
    });
    return lines;
}

// The caption the user gave the user field in the current estimate, or text 1456 when the estimate
// has no column definitions. A negative CurrentQuotationID counts as slot 0.
QString UserColumnName()
{
    const startup::Globals& g = startup::G();
    const auto& defs = g.Estimates.ViewColumnDefs;
    const std::size_t slot = std::size_t(std::max(0, g.CurrentQuotationID));
    return slot < defs.size() ? startup::UserFieldCaption(defs[slot][startup::UserFieldSlot]) : Text(1456);
}

// The fields and shown names of the active estimate's named user columns.
std::vector<std::pair<QString, QString>> NamedUserColumns()
{
    std::vector<std::pair<QString, QString>> columns;
    const startup::Globals& g = startup::G();
    const auto& defs = g.Estimates.ViewColumnDefs;
    const std::size_t slot = std::size_t(std::max(0, g.CurrentQuotationID));
    if (slot >= defs.size())
        return columns;
    // The slot indexes both the column definitions and the field dictionary, so the loop also
    // stops at the dictionary's end.
    for (int c = startup::FirstUserColumnSlot;
         c < startup::MinuteFieldCount && std::size_t(c) < g.MinuteFieldDictionary.size(); ++c) {
        const QString name = defs[slot][std::size_t(c)].ShownFieldName.trimmed();
        // Compared by its beginning, so the default name followed by a number is left out as well.
        // The pair holds the Minute field first, then the shown name.
        if (!name.isEmpty() && !name.startsWith(Text(DefaultUserColumnNameText), Qt::CaseInsensitive))
            columns.emplace_back(g.MinuteFieldDictionary[std::size_t(c)].FieldName, name);
    }
    return columns;
}

// What the run knows of the base written into.
struct BaseFacts {
    QString path;
    QString fileName;
    int directory = 1;
    bool virtualBase = false;
    // Derived from the number of fields of the Articles table, except for a virtual base, which
    // stays Plain.
    SourceKind kind = SourceKind::Plain;
    bool supplier = false;
    // Such a base gets a PriceOff of 0 instead of the line's discount.
    bool discountCoded = false;
    bool byReference = false; // supplier or reference-matching
    bool keepPrices = false;  // the right "RWEP": found articles keep currency, discount and price
    ExtendedCaptions captions;

    bool priceBook() const { return kind == SourceKind::PriceBook; }
    bool extended() const { return kind == SourceKind::Extended; }
    // The bases whose articles receive SellingPriceForced.
    bool forcedPrice() const { return kind == SourceKind::ForcedPrice || extended() || virtualBase; }
};

// The base opened in the program's workspace, whose connection an article window on
// the same file shares: the window's rows follow the writes, and nobody waits on a lock.
struct OpenBase {
    // StoreArticle runs its transaction on this workspace, so the database has to be opened
    // through it for a rollback to reach the article.
    dao::Workspace workspace;
    dao::Database database;
    dao::Recordset articles;

    ~OpenBase()
    {
        // The recordset closes before its database. Each step has its own guard because the
        // opening may have stopped halfway, and a destructor must not let an error out.
        dao::ErrorNumberOf([&] { articles.Close(); });
        dao::ErrorNumberOf([&] { database.Close(); });
    }
};

// For OldLayout the user has already been told by OpenArticles; for the other failures the caller
// has to speak.
enum class OpenOutcome { Open, Failed, Locked, NoArticles, OldLayout };

// Either number means that somebody else holds the base, reported as Locked rather than Failed.
constexpr int ExclusiveLockError = 3356, FileInUseError = 3045;
constexpr int BaseNotOpenedText = 6913, BaseHeldElsewhereText = 3790; // the chosen base, for recording

// Opens the base and its Articles table and checks the field sizes. On failure `base` may be
// partly open; its destructor cleans up.
OpenOutcome OpenArticles(OpenBase& base, const QString& path)
{
    base.workspace = startup::G().TheWorkspace;
    const int error = dao::ErrorNumberOf([&] { base.database = base.workspace.OpenDatabase(path); });
    if (error == ExclusiveLockError || error == FileInUseError)
        return OpenOutcome::Locked;
    if (error != 0)
        return OpenOutcome::Failed;
    bool oldLayout = false;
    // The sizes are read under the same guard, so a table that lacks Description or Reference also
    // comes out as NoArticles.
    if (dao::ErrorNumberOf([&] {
            base.articles = base.database.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
            oldLayout = base.articles.Fields(QStringLiteral("Description")).Size() < OldDescriptionSize ||
                        base.articles.Fields(QStringLiteral("Reference")).Size() < OldReferenceSize;
        }) != 0)
        return OpenOutcome::NoArticles;
    // A Description of 250 with a Reference of 50 passes; one character less in either is refused,
    // since WriteArticle stores these two keys without cutting them.
    if (oldLayout) {
        ui::MsgBox(Text(3793) + QStringLiteral("\r\r") + Text(1795), ui::vbCritical);
        return OpenOutcome::OldLayout;
    }
    return OpenOutcome::Open;
}

// The question after a base that did not open: Yes goes on with the next line.
bool SkipBaseThatDidNotOpen(OpenOutcome outcome, const QString& path)
{
    // The last branch words the plain Failed case; an old layout is handled by the caller before
    // it gets here.
    QString question;
    if (outcome == OpenOutcome::Locked)
        question = Text(4179) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(4863) + QStringLiteral("\r\r");
    else if (outcome == OpenOutcome::NoArticles)
        question = Text(3749) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(2584) + QLatin1Char('\r');
    else
        question = Text(6914) + QLatin1Char(' ') + path + QLatin1Char('\r') + Text(3905) + QLatin1Char('\r');
    return ui::MsgBox(question + Text(6060), ui::vbYesNo | ui::vbQuestion) == ui::vbYes;
}

// Whether the base has a Header whose first record calls it discount-coded; `opened` tells whether it opened.
bool ReadDiscountCoding(const dao::Database& database, bool& opened)
{
    bool coded = false;
    // An empty Header leaves the function without error, so `opened` is then true and the base
    // counts as not discount-coded.
    opened = dao::ErrorNumberOf([&] {
                 dao::Recordset header = database.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
                 if (header.EOF_())
                     return;
                 const QString type = header.Fields(QStringLiteral("DatabaseType")).Value().toString().toUpper();
                 coded = type.contains(QLatin1String("CODE REMISE")) || type.contains(QLatin1String("DISCOUNT CODE"));
             }) == 0;
    return coded;
}

// Fills in what the Articles table and Header tell about a base that is not virtual. The order
// matters: the supplier flag needs the kind, the discount flag needs the supplier flag, and
// byReference needs both kind and supplier. A stamped name makes a supplier's base if the Header
// opens and the table is not a price book.
void Classify(BaseFacts& facts, const OpenBase& base, bool stampedOrigin)
{
    facts.kind = SourceKindOf(base.articles.Fields().Count());
    if (facts.extended())
        facts.captions = ReadExtendedCaptions(base.database);
    bool headerOpens = false;
    const bool coded = ReadDiscountCoding(base.database, headerOpens);
    facts.supplier = stampedOrigin && !facts.priceBook() && headerOpens;
    facts.discountCoded = facts.supplier && coded;
    facts.byReference = facts.supplier || facts.priceBook() || HasMatchReferenceTable(base.database);
}

// Blanks around the keys and letter case do not count, so a Null field, read as an empty string,
// equals an empty key.
bool EqualKey(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The match rule of a record at the current position for a line.
using ArticleMatch = std::function<bool(const dao::Recordset&)>;

// The returned rule holds its own copies of the keys and the source name, so it may outlive the
// arguments. An empty virtualSource means that the record's source is not compared.
ArticleMatch MatchOf(const ArticleKeys& keys, bool byReference, bool rowsInColumns, const QString& virtualSource)
{
    return [=](const dao::Recordset& r) {
        const auto field = [&](const char* name) { return r.Fields(QLatin1String(name)).Value().toString(); };
        if (!virtualSource.isEmpty() && !EqualKey(field("DatabaseSourceName"), virtualSource))
            return false;
        if (rowsInColumns &&
            field("UserDefinedField").trimmed().startsWith(QLatin1String(RecordMark), Qt::CaseInsensitive))
            return false;
        // The reference alone decides: a line with "AB-12" matches an article "ab-12" whatever its
        // description, family or supplier.
        if (byReference)
            return EqualKey(field("Reference"), keys[KeyReference]);
        const bool four = EqualKey(startup::RemoveCarriageReturns(field("Description")), keys[KeyDescription]) &&
                          EqualKey(field("Reference"), keys[KeyReference]) &&
                          EqualKey(field("Familly"), keys[KeyFamily]) && EqualKey(field("Supplier"), keys[KeySupplier]);
        // With rowsInColumns the user field is left out of the comparison, and four equal keys are
        // enough.
        return four && (rowsInColumns || EqualKey(field("UserDefinedField"), keys[KeyUserField]));
    };
}

// Tests the current record first and leaves the match current. Without a match the position is
// wherever the walk ended, possibly before the first or past the last record, so the caller must
// restore it.
bool Scan(dao::Recordset& articles, const ArticleMatch& match, bool forwards)
{
    for (int n = 0; n <= ScanLength && !articles.BOF() && !articles.EOF_(); ++n) {
        if (match(articles))
            return true;
        forwards ? articles.MoveNext() : articles.MovePrevious();
    }
    return false;
}

// Makes the line's article current: sought on its index, then looked for among
// the records after and before the sought one. False when there is none.
bool FindArticle(dao::Recordset& articles, const ArticleKeys& keys, bool byReference, const ArticleMatch& match)
{
    bool found = false;
    // An error during the search counts as not found.
    dao::ErrorNumberOf([&] {
        if (byReference) {
            articles.setIndex(QStringLiteral("IndexOnReference"));
            // The values of a Seek follow the fields of its index, which is why the order here
            // differs from enum Key and from the description index below.
            articles.Seek(u">=", {keys[KeyReference], keys[KeyDescription], keys[KeySupplier], keys[KeyFamily],
                                  keys[KeyUserField]});
            // Repeats the search with the reference alone. If the last record is "R5" with "Bolt"
            // and the line has "R5" with "Zinc", the full key lies past the end, while "R5" with
            // blanks still lands on that record.
            if (articles.NoMatch())
                articles.Seek(u">=", {keys[KeyReference], QString(), QString(), QString(), QString()});
        } else {
            articles.setIndex(QStringLiteral("IndexOnDescription"));
            articles.Seek(u">=", {keys[KeyDescription], keys[KeyReference], keys[KeySupplier], keys[KeyFamily],
                                  keys[KeyUserField]});
        }
        // Past every key (an article whose empty keys are Null sorts before blanks): the last record.
        if (articles.NoMatch()) {
            articles.MoveLast();
            // An empty table has no record to start the scan from.
            if (articles.EOF_())
                return;
        }
        // Kept because the forward scan moves away, perhaps past the end, and the backward scan
        // must start from the same place.
        const QByteArray sought = articles.Bookmark();
        found = Scan(articles, match, true);
        if (!found) {
            // An article with a Null key sorts before the blank key sought, so it can lie just
            // before the landing place although EqualKey accepts it.
            articles.setBookmark(sought);
            found = Scan(articles, match, false);
        }
        // Leaves a valid current record instead of one end of the table.
        if (!found)
            articles.setBookmark(sought);
    });
    return found;
}

// The line's document and workbook made ready for the article: archives of the
// temporary folder (empty: not copied), and the failures met while storing them.
struct LineFiles {
    QString document;
    QString workbook;
    // Decides what StoreLineFiles writes into RealDotHeight: 0 when true, InformationWorkbook when
    // false.
    bool workbookGivesValues = false;
    // Gathered instead of shown at once, so that no message box holds up an open edit or
    // transaction.
    QStringList failures;
};

// The attachment questions already answered Yes in the run.
struct AttachmentAnswers {
    // A Yes is kept; after a No the flag stays false and the question returns with the next line
    // that has such a file.
    bool document = false;
    bool workbook = false;
};

// For fields that some bases lack: an error while setting is swallowed and the article is still
// written.
void SetIfPresent(dao::Recordset& r, const QString& field, const QVariant& value)
{
    dao::ErrorNumberOf([&] { r.Fields(field).setValue(value); });
}

// This table and the three after it are indexed by int(file) in ZipLineFile, so their entries must
// keep the order of attachments::AttachedFile.
constexpr int AttachmentQuestionText[] = {3952, 7229};
// 0 stands for no title of its own.
constexpr int AttachmentQuestionTitle[] = {2372, 0};
// The names are fixed, so each line reuses them: the work file goes right after zipping, the
// archive once StoreArticleWithFiles has stored it.
constexpr const char* AttachmentWorkName[] = {"DumpMemo.doc", "DumpMemo.vts"};
constexpr const char* AttachmentArchiveName[] = {"DumpMemo.zip", "DumpMemoVts.zip"};

void WarnAttachmentFailure(const QString& failure)
{
    ui::MsgBox(Text(3310) + QStringLiteral("\r\r") + failure, ui::vbExclamation, Text(2505));
}

// One file of the line, after its question (a Yes kept for the run): extracted and zipped
// into its archive, whose path is answered; empty when not copied.
QString ZipLineFile(const Line& line, attachments::AttachedFile file, bool& accepted)
{
    const int kind = int(file);
    // `accepted` refers to the run's AttachmentAnswers, so a Yes given here spares the question
    // for the following lines.
    if (!accepted) {
        const int title = AttachmentQuestionTitle[kind];
        accepted = ui::MsgBox(Text(AttachmentQuestionText[kind]) + QStringLiteral("\r\r") + Text(6823),
                              ui::vbYesNo | ui::vbQuestion, title ? Text(title) : QString()) == ui::vbYes;
        if (!accepted)
            return {};
    }
    const QString temp = startup::G().TempFolder;
    // The name is joined without a separator, so TempFolder has to end with one.
    const QString work = temp + QLatin1String(AttachmentWorkName[kind]);
    const QString archive = temp + QLatin1String(AttachmentArchiveName[kind]);
    // Clears a leftover of that name, which could otherwise be taken for this line's file.
    startup::DeleteFileIfExists(work, true);
    if (!attachments::ExtractLineAttachment(line.attachment, line.text("FreeField"), file, work)) {
        WarnAttachmentFailure(work);
        return {};
    }
    const QString failure = ZipArticleFile(work, archive);
    // The extracted file goes whether or not the zipping worked; from here on the archive is what
    // counts.
    QFile::remove(work);
    if (!failure.isEmpty()) {
        ui::MsgBox(failure, ui::vbCritical);
        return {};
    }
    return archive;
}

// The line's files the user agrees to copy into the article of a base that keeps them.
LineFiles PrepareLineFiles(const Line& line, bool baseKeepsFiles, AttachmentAnswers& answers)
{
    LineFiles files;
    // With nothing to copy the paths stay empty, which StoreLineFiles reads as leaving the
    // article's own files alone.
    if (!baseKeepsFiles || !attachments::HoldsAttachment(line.attachment) ||
        attachments::KeepsConfiguratorFiles(line.text("FreeField")))
        return files;
    // Padding makes the position valid for a short FreeField. An empty one yields a blank, which
    // counts as a document kind below.
    const QChar kind = line.text("FreeField")
                           .leftJustified(attachments::AttachmentKindPosition + 1)
                           .at(attachments::AttachmentKindPosition);
    // Blank and W mean a document, X and V a workbook, Z and Y both.
    const bool document = QStringView(u" WZY").contains(kind);
    const bool workbook = QStringView(u"XVZY").contains(kind);
    if (document)
        files.document = ZipLineFile(line, attachments::AttachedFile::Document, answers.document);
    if (workbook) {
        files.workbook = ZipLineFile(line, attachments::AttachedFile::Workbook, answers.workbook);
        // Of the workbook kinds, V and Y give the article its values, while X and Z are for
        // information.
        files.workbookGivesValues = kind == QLatin1Char('V') || kind == QLatin1Char('Y');
    }
    return files;
}

// The prepared archives stored into the article in edit; a failure is kept for after the update.
void StoreLineFiles(dao::Recordset& art, LineFiles& files)
{
    // Tells whether the archive went in. Errors are caught here, so a file that fails does not
    // keep the article itself from being updated.
    const auto store = [&](const QString& archive, const char* field) {
        QString failure;
        const int error = dao::ErrorNumberOf(
            [&] { failure = database::StoreFileInField(art.Fields(QLatin1String(field)), archive); });
        // An error that left no text is kept as its number, so that it still shows up as a
        // failure.
        if (error != 0 && failure.isEmpty())
            failure = QString::number(error);
        if (!failure.isEmpty())
            files.failures << failure;
        return failure.isEmpty();
    };
    if (!files.document.isEmpty())
        store(files.document, "DataTextString");
    // RealDotHeight changes after a successful store, so it keeps describing the workbook the
    // article really holds.
    if (!files.workbook.isEmpty() && store(files.workbook, "SpreadSheet"))
        SetIfPresent(art, QStringLiteral("RealDotHeight"), files.workbookGivesValues ? 0 : InformationWorkbook);
}

// The settings that decide the line's values.
struct Mapping {
    // A reference, so the request must outlive the mapping; both runs hold it for their whole
    // length.
    const MinuteLinesForArticles& request;
    std::vector<std::pair<QString, QString>> userColumns;
    QString userName;
};

// A text cut to its field's size (the keys always fit: older layouts are refused).
QString Fitting(const dao::Recordset& r, const char* field, const QString& text)
{
    // A size of 0 or less is taken as no limit.
    const int size = r.Fields(QLatin1String(field)).Size();
    return size > 0 ? text.left(size) : text;
}

// The line's values written into the article in edit; `existed`: an article found in the base.
void WriteArticle(dao::Recordset& art, const Line& line, const BaseFacts& base, const Mapping& map, bool existed,
                  double baseDate, LineFiles& files)
{
    // Expects a record between AddNew or Edit and Update, and leaves the Update to StoreArticle.
    // An error passes through to the caller's guard and makes the whole article fail.
    const MinuteLinesForArticles& request = map.request;
    const ArticleKeys keys = line.keys();
    // The right "RWEP" protects the prices of found articles; a new article still receives the
    // line's currency, discount and price.
    const bool keepPrices = base.keepPrices && existed;
    art.Fields(QStringLiteral("Reference")).setValue(keys[KeyReference]);
    for (const char* field : {"Familly", "UserDefinedField", "Supplier", "Unit"})
        art.Fields(QLatin1String(field)).setValue(Fitting(art, field, line.text(field).trimmed()));
    bool languageField = false;
    if (base.extended()) {
        for (int i = 0; i < int(base.captions.languages.size()); ++i) {
            const QString name = base.captions.languages[std::size_t(i)].trimmed();
            if (name.isEmpty())
                continue;
            const dao::Field text = art.Fields(FirstLanguageField + i);
            const bool ownLanguage = name.compare(request.databaseLanguage.trimmed(), Qt::CaseInsensitive) == 0;
            languageField = languageField || ownLanguage;
            // The column of the request's language takes the description in any case, the others
            // just when empty. With columns "English" and "Deutsch" and the language "deutsch",
            // the second is overwritten and the first is filled if it was blank.
            if (ownLanguage || text.Value().toString().isEmpty())
                dao::ErrorNumberOf([&] { art.Fields(FirstLanguageField + i).setValue(keys[KeyDescription]); });
        }
    }
    // The main description stays when the language column took the new text and a description is
    // already there. A new article has none yet, so it gets the line's.
    if (!(languageField && !art.Fields(QStringLiteral("Description")).Value().toString().trimmed().isEmpty()))
        art.Fields(QStringLiteral("Description")).setValue(keys[KeyDescription]);
    if (!keepPrices) {
        dao::Field currency = art.Fields(QStringLiteral("Currencies"));
        // LocalDouble is an index into the request's currency codes. With index 2 and the code
        // "eur " a text field receives "EUR", and an index outside the list leaves it empty; a
        // numeric field receives the 2 itself.
        const int index = line.value(QStringLiteral("LocalDouble")).toInt();
        if (currency.Type() == dao::dbText)
            currency.setValue(index >= 0 && index < request.currencyCodes.size()
                                  ? request.currencyCodes[index].left(3).trimmed().toUpper()
                                  : QString());
        else
            currency.setValue(index);
        art.Fields(QStringLiteral("PriceOff"))
            .setValue(base.discountCoded ? 0.0 : line.real(QStringLiteral("PriceOff")));
        art.Fields(QStringLiteral("HardPrice"))
            .setValue(line.real(request.priceField.isEmpty() ? QStringLiteral("PricePerUnit") : request.priceField));
    }
    art.Fields(QStringLiteral("SupplyKind")).setValue(line.value(QStringLiteral("SupplyKind")).toInt());
    art.Fields(QStringLiteral("KindOfWork")).setValue(line.value(QStringLiteral("TimeKind")).toInt());
    // The time, like the two kinds above, is written even when the prices are kept.
    art.Fields(QStringLiteral("WorkTime"))
        .setValue(line.real(request.timeField.isEmpty() ? QStringLiteral("TimePerUnit") : request.timeField));
    // A new price book article starts with zeros here; a found one keeps its values.
    if (base.priceBook() && !existed) {
        art.Fields(QStringLiteral("ZizaZuvoPrice")).setValue(0.0);
        art.Fields(QStringLiteral("ZizaZuvoTime")).setValue(0.0);
    }
    if (base.extended()) {
        const QVariant comment = line.value(QStringLiteral("FreeUSERTextField"));
        // A Null comment in the line leaves the article's comment as it was.
        if (!comment.isNull())
            art.Fields(QStringLiteral("Comment")).setValue(comment.toString());
        // The number p serves both as index of the caption and as field number in Articles. A user
        // column whose shown name equals the caption fills that field; a Null value leaves it
        // unchanged, and of two columns with the same name the later one wins.
        for (int p = FirstExtendedNumberField; p <= LastExtendedNumberField; ++p) {
            const QString name = base.captions.fieldNames[std::size_t(p)].trimmed();
            for (const auto& [field, shown] : map.userColumns) {
                const QVariant value = line.value(field);
                if (!name.isEmpty() && shown.compare(name, Qt::CaseInsensitive) == 0 && !value.isNull())
                    art.Fields(p).setValue(value.toDouble());
            }
        }
        if (base.captions.coeffMT)
            art.Fields(QStringLiteral("CoeffMT")).setValue(line.real(QStringLiteral("CoeffOnPrice")));
        if (base.captions.coeffWF)
            art.Fields(QStringLiteral("CoeffWF")).setValue(line.real(QStringLiteral("CoeffOnTime")));
    }
    StoreLineFiles(art, files);
    // 0 asks for the current time; another value is the found article's own date, carried over.
    art.Fields(QStringLiteral("BaseDate"))
        .setValue(baseDate != 0 ? baseDate : dao::DateToSerial(QDateTime::currentDateTime()));
    if (base.forcedPrice())
        art.Fields(QStringLiteral("SellingPriceForced"))
            .setValue(line.real(request.forcedPriceField.isEmpty() ? QStringLiteral("FreeDouble2")
                                                                   : request.forcedPriceField));
    // A line without an AlterDate gives 0 here.
    SetIfPresent(art, QStringLiteral("AlterDate"), line.real(QStringLiteral("AlterDate")));
    if (base.virtualBase) {
        // "03 - Steel.trb" gives directory 3 and the name "Steel.trb" passed through ProperCase.
        // RecordLinesIntoArticleBase builds its search name in the same way, so a later run finds
        // this article again.
        art.Fields(QStringLiteral("DatabaseSourcePath")).setValue(line.source().left(2).trimmed().toInt());
        art.Fields(QStringLiteral("DatabaseSourceName")).setValue(startup::ProperCase(line.source().mid(4).trimmed()));
    }
    art.Fields(QStringLiteral("LastUserInformation")).setValue(map.userName);
}

// The article written: appended, edited in place (keepPrices), or replaced by a
// copy at the end of the table carrying its former values; a replacement is one
// transaction. False when the base refused it.
bool StoreArticle(OpenBase& base, const Line& line, const BaseFacts& facts, const Mapping& map, bool found,
                  double baseDate, LineFiles& files)
{
    dao::Recordset& art = base.articles;
    if (!found) {
        return dao::ErrorNumberOf([&] {
                   art.AddNew();
                   WriteArticle(art, line, facts, map, false, baseDate, files);
                   art.Update();
               }) == 0;
    }
    if (facts.keepPrices) {
        return dao::ErrorNumberOf([&] {
                   art.Edit();
                   WriteArticle(art, line, facts, map, true, baseDate, files);
                   art.Update();
               }) == 0;
    }
    // Read before the deletion, because the record's values can no longer be read afterwards.
    QVariantList former;
    const int error = dao::ErrorNumberOf([&] {
        const dao::FieldCollection fields = art.Fields();
        for (int f = 0; f < fields.Count(); ++f)
            former << fields[f].Value();
        // Opened before Delete, so that a failure in any later step brings the old article back.
        base.workspace.BeginTrans();
        art.Delete();
        art.AddNew();
        // The former values go in first and the line's values over them, so fields that
        // WriteArticle does not touch survive the replacement.
        for (int f = 0; f < former.size(); ++f)
            art.Fields(f).setValue(former[f]);
        WriteArticle(art, line, facts, map, true, baseDate, files);
        art.Update();
        base.workspace.CommitTrans();
    });
    if (error != 0) {
        // The unfinished new record is dropped before the rollback. Both calls are guarded because
        // the failure may have come before the record or the transaction was begun.
        dao::ErrorNumberOf([&] { art.CancelUpdate(); });
        dao::ErrorNumberOf([&] { base.workspace.Rollback(); });
    }
    return error == 0;
}

// The article stored with the line's files the user agrees to copy; a file that
// could not be stored is told once the article is written.
bool StoreArticleWithFiles(OpenBase& base, const Line& line, const BaseFacts& facts, const Mapping& map, bool found,
                           double baseDate, AttachmentAnswers& answers)
{
    // Virtual bases and price books take no files, so their lines raise no attachment question.
    LineFiles files = PrepareLineFiles(line, !facts.virtualBase && !facts.priceBook(), answers);
    const bool stored = StoreArticle(base, line, facts, map, found, baseDate, files);
    // The archives are needed until the store is done and are removed whether or not it worked.
    for (const QString& archive : {files.document, files.workbook})
        if (!archive.isEmpty())
            QFile::remove(archive);
    if (stored)
        for (const QString& failure : files.failures)
            WarnAttachmentFailure(failure);
    return stored;
}

// Stamps the line with the time of recording. A null `source` leaves DatabaseSource as it is, and
// an error in the update is not reported.
void MarkLine(const MinuteLinesForArticles& request, int line, const QString* source)
{
    const double now = dao::DateToSerial(QDateTime::currentDateTime());
    dao::ErrorNumberOf([&] {
        if (source)
            request.estimate.Execute(
                QStringLiteral(
                    "UPDATE Minute SET ArticleDate = ?, DatabaseSource = ? WHERE TaskIndex = ? AND LineNumber = ?"),
                {now, source->left(SourceFieldSize), request.taskKey, line});
        else
            request.estimate.Execute(
                QStringLiteral("UPDATE Minute SET ArticleDate = ? WHERE TaskIndex = ? AND LineNumber = ?"),
                {now, request.taskKey, line});
    });
}

// The progress panel of a run, closed by code when the run ends.
class Progress {
public:
    Progress(QWidget* owner, int heading) : panel_(std::make_unique<ShowRecord>(owner))
    {
        panel_->Label1->setText(Text(heading));
        panel_->show();
    }
    // Being in the destructor, the closing also covers a run that is left early by a return.
    ~Progress() { panel_->CloseByCode(); }
    void show(const Line& line, const QString& file, const QString& folder)
    {
        panel_->ShowKeys(line.keys(), file, folder);
        panel_->Label13->setText(QString::number(line.number).rightJustified(4, QLatin1Char('0')));
    }

private:
    std::unique_ptr<ShowRecord> panel_;
};

// The answers a run keeps about found articles.
struct OverwriteState {
    bool overwriteAll = false;
    bool skipAll = false;
    // Set before the question about kept prices is put, so it comes up once in a run.
    bool keptPricesWarned = false;
};

// Skip goes on with the next line; Stop ends the run.
enum class Decision { Write, Skip, Stop };

// What becomes of a found article (its BaseDate kept in `baseDate` unless the overwrite dialog decided).
Decision DecideFoundArticle(const dao::Recordset& art, const Line& line, const BaseFacts& facts, bool single,
                            OverwriteState& state, double& baseDate, QWidget* owner)
{
    bool workbookAccepted = false;
    // Asked before the run's answers are looked at, so an article holding a workbook raises this
    // question even after "overwrite all" or "skip all".
    if (!facts.virtualBase && !art.Fields(QStringLiteral("SpreadSheet")).Value().toString().isEmpty()) {
        if (ui::MsgBox(Text(3709) + QStringLiteral("\r\r") + Text(3196) + QStringLiteral("\r\r") + Text(3526),
                       ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(3530)) != ui::vbYes)
            return Decision::Skip;
        workbookAccepted = true;
    }
    baseDate = art.Fields(QStringLiteral("BaseDate")).Value().toDouble();
    if (single) {
        // A Yes to the workbook question already covers the overwriting, so a single line is not
        // asked about twice.
        if (!workbookAccepted &&
            ui::MsgBox(Text(3711) + QStringLiteral("\r\r") + Text(2092), ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
            return Decision::Stop;
        return Decision::Write;
    }
    if (state.overwriteAll)
        return Decision::Write;
    if (state.skipAll)
        return Decision::Skip;
    const OverwriteAnswer answer = AskOverwriteArticle(line.keys(), owner);
    if (answer == OverwriteAnswer::Skip)
        return Decision::Skip;
    if (answer == OverwriteAnswer::SkipAll) {
        state.skipAll = true;
        return Decision::Skip;
    }
    state.overwriteAll = answer == OverwriteAnswer::OverwriteAll;
    // Makes WriteArticle stamp the article with the current time instead of its former date.
    baseDate = 0;
    if (facts.keepPrices && !state.keptPricesWarned) {
        state.keptPricesWarned = true;
        if (ui::MsgBox(Text(6894) + QStringLiteral("\r\n\r\n") + Text(6105), ui::vbYesNo | ui::vbQuestion,
                       Text(2246)) != ui::vbYes)
            return Decision::Stop;
    }
    return Decision::Write;
}

// A line of a reference-matching base without reference: the base's next automatic
// reference, stored into the line, after the user agreed. False stops the run.
bool GiveAutomaticReference(OpenBase& base, const MinuteLinesForArticles& request, Line& line)
{
    if (!request.automaticReferences) {
        ui::MsgBox(Text(7824), ui::vbExclamation, Text(5268));
        return false;
    }
    QString reference;
    // An error leaves the reference empty, which ends the run below just as a refusal does.
    dao::ErrorNumberOf([&] { reference = attachments::GetAutoRef(base.articles); });
    if (reference.isEmpty() ||
        ui::MsgBox(Text(8053) + QLatin1Char(' ') + reference + QStringLiteral(" ?"),
                   ui::vbOKCancel | ui::vbQuestion | ui::vbDefaultButton2, Text(5268)) != ui::vbOK)
        return false;
    dao::ErrorNumberOf([&] {
        request.estimate.Execute(
            QStringLiteral("UPDATE Minute SET Reference = ? WHERE TaskIndex = ? AND LineNumber = ?"),
            {reference, request.taskKey, line.number});
    });
    // The copy in memory must follow the table, since the caller reads the keys again from it. The
    // name is in upper case because value() looks it up that way.
    line.values.insert(QStringLiteral("REFERENCE"), reference);
    return true;
}

std::vector<MinuteLineForGroup> LinesForPrecheck(const std::vector<Line>& lines)
{
    std::vector<MinuteLineForGroup> result;
    for (const Line& line : lines) {
        const ArticleKeys k = line.keys();
        // Filled by position, so the order has to follow the members of MinuteLineForGroup.
        result.push_back(
            {k[KeyDescription], k[KeyReference], k[KeyFamily], k[KeySupplier], k[KeyUserField], 0, line.source(), {}});
    }
    return result;
}

// The stamped-name question of a base that is not the discount-coded base of directory 9: false stops.
bool AcceptStampedBase(const OpenBase& base)
{
    bool opened = false;
    const bool coded = ReadDiscountCoding(base.database, opened);
    if (opened && coded && startup::G().CurrentDatabaseDirectory == SupplierDirectory)
        return true;
    // The second button is the default, so pressing Enter declines.
    return ui::MsgBox(Text(3791) + QStringLiteral("\r\n") + Text(3182) + QStringLiteral(" \r\n") + Text(1055) +
                          QStringLiteral("\r\n") + Text(2167) + QStringLiteral("\r\n\r\n") + Text(6109),
                      ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) == ui::vbYes;
}

} // namespace recording

// Splits a source into directory and file: "03 - Steel.trb" gives 3 and "Steel.trb". Two leading
// blanks mean directory 1, while "11 - Steel.trb" or letters in place of the number give nullopt.
std::optional<WrittenBase> NumberedBaseOfSource(const QString& source)
{
    using namespace recording;
    const QString number = source.left(2).trimmed();
    bool numbered = number.isEmpty();
    const int directory = numbered ? 1 : number.toInt(&numbered);
    const QString file = source.mid(4).trimmed();
    // The file is later appended to the directory's folder, so a name with a separator or a
    // leading dot is refused: it has to be a plain name inside that folder.
    if (!numbered || directory < 1 || directory > DirectoryCount || file.isEmpty() || file.contains(QLatin1Char('/')) ||
        file.contains(QLatin1Char('\\')) || file.startsWith(QLatin1Char('.')))
        return std::nullopt;
    return WrittenBase{file, directory};
}

// Checks ahead of a run that at least one line is usable, and tells the user when none is. It
// reads the lines on its own; the run reads them again.
bool HasLinesToRecord(const MinuteLinesForArticles& request, bool writeBack)
{
    using namespace recording;
    const std::vector<Line> lines = ReadLines(request);
    const bool usable = std::any_of(lines.begin(), lines.end(), [&](const Line& line) {
        if (!HasAnyKey(line.keys()))
            return false;
        if (!writeBack)
            return true;
        // For writing back, a key is not enough: whole lines need a source ending in .TRB, other
        // lines some source.
        return request.wholeLines ? line.source().toUpper().endsWith(QLatin1String(".TRB")) : !line.source().isEmpty();
    });
    if (usable)
        return true;
    QString warning =
        request.wholeLines ? Text(5227) + QLatin1Char('\r') + Text(2330) : Text(3900) + QLatin1Char('\r') + Text(2327);
    warning += QLatin1Char(' ') + UserColumnName() + Text(543);
    if (writeBack)
        warning += QLatin1Char('\r') + Text(request.wholeLines ? 5161 : 5160);
    ui::MsgBox(warning, ui::vbExclamation);
    return false;
}

// Writes the lines into the one base at basePath, adding articles that are missing and asking
// about those found. The early returns give an empty result. Articles stored before a stop remain
// in the base, and linesChanged then still tells that the estimate was altered.
ArticleRecordingResult RecordLinesIntoArticleBase(const MinuteLinesForArticles& request, const QString& basePath,
                                                  int directory, QWidget* owner)
{
    using namespace recording;
    ArticleRecordingResult result;
    BaseFacts facts;
    facts.path = basePath;
    facts.fileName = QFileInfo(basePath).fileName();
    facts.directory = directory;
    facts.virtualBase = facts.fileName.toUpper().endsWith(QLatin1String(".VDB"));
    const QString label = database::TwoDigits(directory) + QStringLiteral(" - ") + facts.fileName;
    // The access right is looked up by folder and by sort of base, and a read-only one ends the
    // run before the base is opened.
    const QString right = database::GetDatabaseAccessRight(startup::GetFolderPart(basePath),
                                                           QLatin1String(facts.virtualBase ? "VIRTUAL" : "ARTICLES"));
    if (right == QLatin1String("RO")) {
        ui::MsgBox(Text(6891), ui::vbExclamation, Text(2247));
        return result;
    }
    facts.keepPrices = !facts.virtualBase && right == QLatin1String("RWEP");
    std::vector<Line> lines = ReadLines(request);
    OpenBase base;
    switch (const OpenOutcome opened = OpenArticles(base, basePath)) {
    case OpenOutcome::Failed:
    case OpenOutcome::Locked:
    case OpenOutcome::NoArticles:
        ui::MsgBox(Text(opened == OpenOutcome::Locked ? BaseHeldElsewhereText : BaseNotOpenedText) + QLatin1Char('\r') +
                       Text(3905),
                   ui::vbExclamation);
        return result;
    // OpenArticles has already shown its message.
    case OpenOutcome::OldLayout: return result;
    case OpenOutcome::Open: break;
    }
    const bool stamped = IsStamped(facts.fileName);
    if (stamped && !AcceptStampedBase(base))
        return result;
    if (facts.virtualBase) {
        if (!PrecheckLinesForGroup(LinesForPrecheck(lines)))
            return result;
        // A virtual base is not classified, so its supplier, discount and reference flags stay
        // false; how to match is decided line by line below.
        facts.kind = SourceKind::Plain;
    } else {
        Classify(facts, base, stamped);
    }
    const Mapping map{request, NamedUserColumns(),
                      startup::GetWindowsUserName().left(LastUserNameSize).trimmed().toUpper()};
    Progress progress(owner, 2383);
    OverwriteState state;
    AttachmentAnswers answers;
    // Counts the lines read, including those that the loop will pass over for lack of keys.
    const bool single = lines.size() == 1;
    bool stopped = false;
    for (Line& line : lines) {
        // An article of a virtual base records where it came from, so a line without a source
        // cannot be stored there.
        if (facts.virtualBase && line.source().isEmpty())
            continue;
        ArticleKeys keys = line.keys();
        const QString lineBase = facts.virtualBase ? startup::ProperCase(line.source().mid(4).trimmed()) : QString();
        // In a virtual base the line's own source decides: one from a stamped base is matched by
        // reference, another by its keys.
        const bool byReference = facts.virtualBase ? IsStamped(lineBase) : facts.byReference;
        if (!facts.virtualBase && facts.byReference && keys[KeyReference].isEmpty() && HasAnyKey(keys)) {
            // A supplier's base gets no automatic references, so a line without one ends the run.
            if (facts.supplier) {
                ui::MsgBox(Text(3308), ui::vbExclamation, Text(5268));
                stopped = true;
                break;
            }
            if (!GiveAutomaticReference(base, request, line)) {
                stopped = true;
                break;
            }
            // The reference is already in Minute, so the estimate has changed even if the article
            // is not written afterwards.
            result.linesChanged = true;
            keys = line.keys();
        }
        // A line with nothing to match by is passed over: no reference where the reference
        // decides, no key at all elsewhere.
        if (byReference ? keys[KeyReference].isEmpty() : !HasAnyKey(keys))
            continue;
        progress.show(line, facts.fileName, startup::GetFolderPart(basePath));
        // On success the found article is the current record, which DecideFoundArticle reads and
        // StoreArticle edits or replaces.
        const bool found =
            FindArticle(base.articles, keys, byReference, MatchOf(keys, byReference, request.rowsInColumns, lineBase));
        double baseDate = 0;
        if (found) {
            const Decision decision = DecideFoundArticle(base.articles, line, facts, single, state, baseDate, owner);
            if (decision == Decision::Stop) {
                stopped = true;
                break;
            }
            if (decision == Decision::Skip)
                continue;
        }
        if (!StoreArticleWithFiles(base, line, facts, map, found, baseDate, answers)) {
            ui::MsgBox(Text(4182), ui::vbExclamation);
            stopped = true;
            break;
        }
        // Recording into an ordinary base makes it the line's new source; a virtual base leaves
        // the line's source and date alone.
        if (!facts.virtualBase) {
            MarkLine(request, line.number, &label);
            result.linesChanged = true;
        }
    }
    // The base is reported after a run that went through, even if some lines were skipped.
    if (!stopped)
        result.written.push_back({facts.fileName, directory});
    return result;
}

// Updates, for each line, the article in the base the line came from. Articles are not added here,
// and the bases written before a stop stay in the result.
ArticleRecordingResult WriteLinesBackToTheirBases(const MinuteLinesForArticles& request, QWidget* owner)
{
    using namespace recording;
    ArticleRecordingResult result;
    const std::vector<Line> lines = ReadLines(request);
    const Mapping map{request, NamedUserColumns(),
                      startup::GetWindowsUserName().left(LastUserNameSize).trimmed().toUpper()};
    Progress progress(owner, 4688);
    AttachmentAnswers answers;
    const auto written = [&](const QString& file, int directory) {
        // Bases that differ just in their stamp count as one: "Steel[0124].trb" becomes "STEEL[",
        // which also begins "Steel[0225].trb". An unstamped name is compared by its full length.
        const QString family =
            IsStamped(file) ? file.left(file.indexOf(QLatin1Char('[')) + 1).toUpper() : file.toUpper();
        for (const WrittenBase& w : result.written)
            if (w.directory == directory && w.fileName.toUpper().startsWith(family))
                return true;
        return false;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const bool last = i + 1 == lines.size();
        const ArticleKeys keys = line.keys();
        const QString origin = line.source();
        const bool stamped = IsStamped(origin);
        // A stamped base is matched by reference, so its lines need one; for other bases any key
        // will do.
        if (origin.isEmpty() || (stamped ? keys[KeyReference].isEmpty() : !HasAnyKey(keys)))
            continue;
        const std::optional<WrittenBase> named = NumberedBaseOfSource(origin);
        if (!named)
            continue;
        const QString file = named->fileName;
        const int directory = named->directory;
        const QString folder = database::DirectoryPath(directory);
        const QString path = folder + file;
        progress.show(line, file, folder);
        // Lines from a virtual base or another kind of file drop out here, so the facts below can
        // leave virtualBase false.
        if (folder.isEmpty() || !path.toUpper().endsWith(QLatin1String(".TRB")))
            continue;
        if (startup::GetFirstMatchingFile(path).isEmpty()) {
            QString question = Text(4123) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(4935);
            if (stamped)
                question += QStringLiteral("\r\n\r\n") + Text(5889) + QStringLiteral("\r\n") + Text(1363);
            question += QStringLiteral("\r\r") + Text(6065);
            if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion) == ui::vbYes)
                continue;
            break;
        }
        const QString right = database::GetDatabaseAccessRight(folder, QStringLiteral("ARTICLES"));
        if (right == QLatin1String("RO")) {
            // After the last line there is nothing to go on with, so a plain message replaces the
            // question.
            if (last) {
                ui::MsgBox(Text(6890) + QLatin1Char(' ') + path, ui::vbExclamation, Text(2247));
                break;
            }
            if (ui::MsgBox(Text(6890) + QLatin1Char(' ') + path + QStringLiteral("\r\n\r\n") + Text(2088),
                           ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(2247)) == ui::vbYes)
                continue;
            break;
        }
        BaseFacts facts;
        facts.path = path;
        facts.fileName = file;
        facts.directory = directory;
        facts.keepPrices = right == QLatin1String("RWEP");
        // Declared inside the loop, so the base is closed at the end of each pass, also when the
        // pass ends with continue or break.
        OpenBase base;
        const OpenOutcome opened = OpenArticles(base, path);
        if (opened == OpenOutcome::OldLayout)
            break;
        if (opened != OpenOutcome::Open) {
            if (SkipBaseThatDidNotOpen(opened, path))
                continue;
            break;
        }
        Classify(facts, base, stamped);
        // The request's rowsInColumns is not used here: the user field takes part in the
        // comparison unless the reference decides.
        const bool found =
            FindArticle(base.articles, keys, facts.byReference, MatchOf(keys, facts.byReference, false, QString()));
        if (!found) {
            if (ui::MsgBox(Text(3701) + QStringLiteral("\r\r") + Text(6060), ui::vbYesNo | ui::vbQuestion) == ui::vbYes)
                continue;
            break;
        }
        // A No skips this line and the run goes on; there is no further question about
        // overwriting.
        if (!base.articles.Fields(QStringLiteral("SpreadSheet")).Value().toString().isEmpty() &&
            ui::MsgBox(Text(3709) + QStringLiteral("\r\r") + Text(3196) + QStringLiteral("\r\r") + Text(3526),
                       ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(3530)) != ui::vbYes)
            continue;
        // Carried over into the rewritten article; a date of 0 is replaced by the current time.
        const double baseDate = base.articles.Fields(QStringLiteral("BaseDate")).Value().toDouble();
        if (!StoreArticleWithFiles(base, line, facts, map, true, baseDate, answers)) {
            ui::MsgBox(Text(4182), ui::vbExclamation);
            break;
        }
        // The line already names this base, so its source stays and just its ArticleDate is
        // renewed.
        MarkLine(request, line.number, nullptr);
        result.linesChanged = true;
        if (!written(file, directory))
            result.written.push_back({file, directory});
    }
    return result;
}

} // namespace transfer
