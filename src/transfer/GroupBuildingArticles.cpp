// The articles a group build writes: the article of each row found or made in
// the row article base, and the branch's own article in the target article
// base, created with a family per chapter at the first build.
#include "transfer/GroupBuilding.h"

#include "attachments/LineAttachments.h"
#include "database/ArticleDatabase.h"
#include "database/ArticleSideTables.h"
#include "database/FieldFiles.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/ArticleWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cmath>

namespace transfer {

using startup::Text;

namespace {

// An Articles table with fewer fields than this gets no substitute comment and no generated ID.
constexpr int ExtendedFieldsLeast = 100;
constexpr int DescriptionSize = 250;
constexpr int ChapterTextSize = 254;
constexpr int FamilyKeySize = 20;
constexpr int BranchReferenceSize = 50;
constexpr int BranchUnitSize = 15;
constexpr int ChapterMarker = 1;

QString Cleaned(const QString& text)
{
    return startup::RemoveCarriageReturns(startup::ReplaceQuotesWithApostrophes(text));
}

// Sets a text field, cut to its size.
void SetCutText(dao::Recordset& record, const char* field, const QString& text)
{
    // A size of 0, which DAO reports for memo fields, means no limit, so the text is stored whole.
    dao::Field target = record.Fields(QLatin1String(field));
    target.setValue(target.Size() > 0 ? text.left(target.Size()) : text);
}

// The file of kind `file` a line carries, zipped into the article's `field`;
// false when zipping failed (shown with `zipText`).
bool StoreLineFileInArticle(dao::Recordset& article, const QByteArray& memo, const QString& freeField,
                            attachments::AttachedFile file, const QString& workName, const char* field, int zipText)
{
    const QString temp = startup::G().TempFolder;
    const QString work = temp + workName;
    // An older work file is deleted before extraction, so that the existence test speaks of this
    // line's file. A line without a file of this kind is no failure and returns true.
    if (startup::DeleteFileIfExists(work, false) || !attachments::ExtractLineAttachment(memo, freeField, file, work) ||
        !QFileInfo::exists(work))
        return true;
    const QString archive = temp + QStringLiteral("zipmytemp.ztr");
    const QString zipped = ZipArticleFile(work, archive);
    // Zipping succeeded only if no message came back and the archive exists. Without a message but
    // also without an archive, the archive's path serves as the failure text.
    QString failure = zipped.isEmpty() && !QFileInfo::exists(archive) ? archive : zipped;
    if (failure.isEmpty())
        failure = database::StoreFileInField(article.Fields(QLatin1String(field)), archive);
    // Both temporary files go whether or not storing worked, as the next line uses the same names.
    QFile::remove(archive);
    QFile::remove(work);
    if (failure.isEmpty())
        return true;
    ui::MsgBox(Text(zipText) + QStringLiteral("\r\r") + failure, ui::vbCritical, Text(2506));
    return false;
}

} // namespace

bool GroupBuilder::AskCoefficient(bool& asked, bool& apply, int question, int explanation)
{
    // asked and apply refer to members of the builder, so the question comes up once per builder
    // and its answer holds for all later lines. "No" is the default button.
    if (!asked) {
        asked = true;
        apply = ui::MsgBox(Text(question) + QStringLiteral("\r\r") + Text(explanation),
                           ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) == ui::vbYes;
    }
    return apply;
}

QString GroupBuilder::FindOrCreateRowArticle(const dao::Database& rowBase, const Line& line)
{
    // The order must match the SELECT list below, since column k is compared with key[k].
    const std::array<QString, 5> key = {line.description.trimmed(), line.reference.trimmed(), line.supplier.trimmed(),
                                        line.family.trimmed(), line.userField.trimmed()};
    // The base compares without regard to case; the article must match exactly.
    dao::RowReader candidates = rowBase.ReadRows(
        QStringLiteral("SELECT Description, Reference, Supplier, Familly, UserDefinedField FROM Articles "
                       "WHERE Description = ? AND Reference = ? AND Supplier = ? AND Familly = ? "
                       "AND UserDefinedField = ?"),
        {key[0], key[1], key[2], key[3], key[4]});
    while (candidates.Next()) {
        bool same = true;
        for (int k = 0; k < 5 && same; ++k)
            same = candidates.Value(k).toString().trimmed() == key[std::size_t(k)];
        // An exact match needs no new article; the empty result tells Build to keep the row's own
        // user field.
        if (same)
            return {};
    }
    // The coefficient test comes first, so the user is asked only when a line really has a
    // coefficient other than 0 and 1. Without consent the plain value is stored.
    const bool priceCoefficient = line.coeffOnPrice != 0 && line.coeffOnPrice != 1 &&
                                  AskCoefficient(priceCoefficientAsked_, applyPriceCoefficient_, 2058, 6087);
    const bool timeCoefficient = line.coeffOnTime != 0 && line.coeffOnTime != 1 &&
                                 AskCoefficient(timeCoefficientAsked_, applyTimeCoefficient_, 2059, 6088);
    dao::Recordset articles = rowBase.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
    articles.AddNew();
    SetCutText(articles, "Description", Cleaned(line.description));
    SetCutText(articles, "Reference", line.reference);
    SetCutText(articles, "Familly", line.family);
    SetCutText(articles, "UserDefinedField", line.userField);
    SetCutText(articles, "Supplier", line.supplier);
    SetCutText(articles, "Unit", line.unit);
    // A negative currency number counts as 0, and one beyond the end of the list leaves the field
    // blank instead of reading past it.
    const std::size_t currency = std::size_t(std::max(line.currency, 0));
    SetCutText(articles, "Currencies",
               currency < facts_.currencyCodes.size() ? facts_.currencyCodes[currency].left(3).trimmed().toUpper()
                                                      : QString());
    articles.Fields(u"SupplyKind").setValue(line.supplyKind);
    articles.Fields(u"KindOfWork").setValue(line.timeKind);
    // With the coefficient applied, 1.1 on a time of 2.5 stores 2.75. Times are rounded to 4
    // decimals, the price below to 2; values without a coefficient are stored unrounded.
    articles.Fields(u"WorkTime")
        .setValue(timeCoefficient ? startup::RoundToDecimals(line.coeffOnTime * line.timePerUnit, 4)
                                  : line.timePerUnit);
    articles.Fields(u"HardPrice")
        .setValue(priceCoefficient ? startup::RoundToDecimals(line.coeffOnPrice * line.pricePerUnit, 2)
                                   : line.pricePerUnit);
    articles.Fields(u"PriceOff").setValue(line.priceOff);
    articles.Fields(u"BaseDate").setValue(facts_.buildDate);
    articles.Fields(u"AlterDate").setValue(facts_.buildDate);
    QString substitute;
    const QString source = line.source.trimmed();
    // An article made from a group line keeps its ".GRP" source in Comment, and a generated ID
    // replaces the user field set above. The first one is "ID00000001"; the counter belongs to the
    // builder, so it runs on from branch to branch. Build puts the returned ID into the row.
    if (articles.Fields().Count() >= ExtendedFieldsLeast && options.groupAndAttachedLines &&
        source.endsWith(QLatin1String(".GRP"), Qt::CaseInsensitive)) {
        SetCutText(articles, "Comment", QStringLiteral("Substitute_Database=") + source);
        substitute = QStringLiteral("ID%1").arg(++substituteCounter_, 8, 10, QLatin1Char('0'));
        SetCutText(articles, "UserDefinedField", substitute);
    }
    // The line's Word document and workbook go with the article made from it.
    if (options.groupAndAttachedLines && !line.attachment.isEmpty() &&
        StoreLineFileInArticle(articles, line.attachment, line.freeField, attachments::AttachedFile::Document,
                               QStringLiteral("TRTEMPGROUPDOC.DOC"), "DataTextString", 2522))
        StoreLineFileInArticle(articles, line.attachment, line.freeField, attachments::AttachedFile::Workbook,
                               QStringLiteral("TRTEMPGROUPXL.VTS"), "SpreadSheet", 7656);
    // The record begun by AddNew is saved only here, so the fields and both files have to be set
    // before it. A file that could not be stored has been reported but does not hold back the
    // article; after a failed document the workbook is not tried.
    articles.Update();
    articles.Close();
    return substitute;
}

// Creates the base, adds the family tree with one entry per chapter, and loads the keys that
// WriteBranchArticle uses to find a family. False means the branch article cannot be written, and
// Build then fails the branch.
bool GroupBuilder::CreateTargetArticleBase()
{
    const QString& path = targetArticleBase.path;
    database::ArticleDatabaseSwitches switches;
    switches.forcedPrice = true;
    switches.withMatchTable = true;
    // A true result means the creation failed.
    if (database::CreateArticleDatabase(startup::GetFolderPart(path), startup::GetFileNamePart(path), switches))
        return false;
    // Reports an error and lets the work go on; of the steps after creation, only a chapter that
    // cannot be filed ends it.
    const auto shown = [](int error, const dao::Error& failure) {
        if (error != 0)
            ui::MsgBox(failure.Description(), ui::vbCritical);
    };
    dao::Database base;
    dao::Error failure(0, {});
    shown(dao::ErrorNumberOf([&] { base = startup::G().TheWorkspace.OpenDatabase(path, true); }, &failure), failure);
    const auto close = qScopeGuard([&] { dao::ErrorNumberOf([&] { base.Close(); }); });
    shown(dao::ErrorNumberOf([&] { database::AppendTable(base, database::TreeTableSpec()); }, &failure), failure);
    const QString insert =
        QStringLiteral("INSERT INTO TreeTable (FamilyValue, FamilyText, MarkerField) VALUES (?, ?, ?)");
    // This entry comes before the chapters and carries UserFieldTreeField as its marker, where
    // they carry ChapterMarker.
    shown(dao::ErrorNumberOf(
              [&] {
                  base.Execute(insert, {database::TreeFieldMarker, QString(), database::UserFieldTreeField});
              },
              &failure),
          failure);
    for (const BuildTask& task : Tasks()) {
        // Minutes are not chapters, and tasks without a positive screen position are passed over
        // as well.
        if (task.isMinute || task.position <= 0)
            continue;
        const QString labelKey = Cleaned(task.label).trimmed().toUpper();
        // The same switch decides the user field in WriteBranchArticle; both must use the same
        // kind of key, or the prefix search there finds no family.
        const QString key = (options.familiesByOutline ? OutlineCode(task.key) : labelKey).left(FamilyKeySize);
        QString text = Cleaned(task.text).trimmed().left(ChapterTextSize);
        // An outline code does not show the label, so the label is put in front of the text. The
        // combined text is cut once more, to 250 characters, on insertion.
        if (options.familiesByOutline)
            text = labelKey + QStringLiteral(" · ") + text;
        // An empty key or a refused insertion, such as a duplicate the table does not accept, is
        // shown with the chapter's text and ends the creation.
        if (key.isEmpty() || dao::ErrorNumberOf([&] {
                                 base.Execute(insert, {key, text.left(DescriptionSize), ChapterMarker});
                             }) != 0) {
            ui::MsgBox(Text(4028) + QLatin1Char(' ') + text + QLatin1Char(' ') + Text(8073) +
                           QStringLiteral("\r\n\r\n") + Text(2237),
                       ui::vbExclamation);
            return false;
        }
    }
    // Emptied first, so that keys of an earlier target base do not remain after the options were
    // unfrozen and another base was chosen.
    familyKeys_.clear();
    dao::ErrorNumberOf([&] {
        dao::RowReader keys = base.ReadRows(QStringLiteral("SELECT FamilyValue FROM TreeTable ORDER BY FamilyValue"));
        while (keys.Next())
            familyKeys_.push_back(keys.Value(0).toString());
    });
    return true;
}

std::optional<GroupBuilder::BranchArticle>
GroupBuilder::WriteBranchArticle(const BuildTask& branch, const BranchProposal& proposal, bool suffixed)
{
    // The base is created when the first article needs it; later branches find the file and go
    // straight to opening it.
    if (!QFileInfo::exists(targetArticleBase.path) && !CreateTargetArticleBase())
        return std::nullopt;
    dao::Database base;
    dao::Error failure(0, {});
    // Shared by the three places where a database error ends the work; it shows whatever the last
    // trapped call left in failure.
    const auto refused = [&] {
        ui::MsgBox(Text(3757) + QStringLiteral("\r\n\r\n") + targetArticleBase.path + QStringLiteral("\r\n\r\n") +
                       failure.Description(),
                   ui::vbCritical);
        return std::nullopt;
    };
    if (dao::ErrorNumberOf([&] { base = startup::G().TheWorkspace.OpenDatabase(targetArticleBase.path, true); },
                           &failure) != 0)
        return refused();
    const auto close = qScopeGuard([&] { dao::ErrorNumberOf([&] { base.Close(); }); });
    bool taken = false;
    const QString reference = proposal.reference.trimmed().left(BranchReferenceSize);
    if (dao::ErrorNumberOf(
            [&] {
                taken = base.ReadRows(QStringLiteral("SELECT 1 FROM Articles WHERE Reference = ?"), {reference}).Next();
            },
            &failure) != 0)
        return refused();
    if (taken) {
        ui::MsgBox(Text(6514) + QLatin1Char('\r') + Text(2237), ui::vbExclamation);
        return std::nullopt;
    }
    BranchArticle article;
    QString description = proposal.name;
    // Build's number is cut at the last bracket, so brackets of the name itself stay: "Wall
    // (north) (2)" becomes "Wall (north) ", and the trim below removes the final blank.
    if (suffixed)
        description = description.left(description.lastIndexOf(QLatin1Char('(')));
    article.description = Cleaned(description.trimmed().left(DescriptionSize));
    article.reference = startup::ReplaceQuotesWithApostrophes(branch.label).trimmed();
    article.userField = options.familiesByOutline ? OutlineCode(branch.key) : article.reference;
    const QString field = article.userField.toUpper();
    // The first key that begins the user field wins, compared without regard to case. The keys are
    // in ascending order, so with "01" and "0101" in the list a field "010102" gets the family
    // "01". Without a match the family stays empty.
    for (const QString& key : familyKeys_)
        if (!key.trimmed().isEmpty() && field.startsWith(key.trimmed().toUpper())) {
            article.family = key;
            break;
        }
    article.supplier = Text(1274);
    // A field that cannot be set is told; the others are still written.
    const auto set = [](auto&& step) {
        dao::Error refusal(0, {});
        if (dao::ErrorNumberOf(step, &refusal) != 0)
            ui::MsgBox(refusal.Description(), ui::vbCritical);
    };
    // Errors in opening the table, starting the record or saving it end here and refuse the
    // article. Those of single fields are caught by set and do not reach this point.
    if (dao::ErrorNumberOf(
            [&] {
                dao::Recordset articles = base.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
                articles.AddNew();
                const std::pair<const char*, QString> texts[] = {
                    {"Description", article.description},
                    {"Reference", article.reference},
                    {"UserDefinedField", article.userField},
                    {"Familly", article.family},
                    {"Supplier", article.supplier},
                    {"Unit", proposal.unit.trimmed().left(BranchUnitSize)},
                    {"Currencies", facts_.masterCurrency.toUpper().trimmed()}};
                for (const auto& [name, text] : texts)
                    set([&] { SetCutText(articles, name, text); });
                // The article has no cost of its own: these fields are set to 0 and its price lies
                // in SellingPriceForced alone.
                for (const char* zero : {"SupplyKind", "KindOfWork", "WorkTime", "HardPrice", "PriceOff"})
                    set([&] { articles.Fields(QLatin1String(zero)).setValue(0); });
                for (const char* date : {"BaseDate", "AlterDate"})
                    set([&] { articles.Fields(QLatin1String(date)).setValue(facts_.buildDate); });
                set([&] { articles.Fields(u"SellingPriceForced").setValue(std::abs(branch.forcedSellingPrice)); });
                // The price was stored as an absolute value; for a negative one, Build gives the
                // first row a quantity of -1 to bring the sign back.
                articles.Update();
            },
            &failure) != 0)
        return refused();
    // Returned so that Build can describe the group's first row with the texts prepared for this
    // article.
    return article;
}

} // namespace transfer
