// The work base of a price-list update: built from a references file, or a
// copy of the current base given the new prices of a prices file or a price
// workbook; then merged with the previous base's own values.
#include "attachments/ConfiguratorLaunch.h"
#include "attachments/PriceListFiles.h"
#include "attachments/PriceListRun.h"
#include "attachments/SupplierConfigurations.h"
#include "database/ArticleDatabase.h"
#include "platform/dao/Collation.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Error.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <cmath>

namespace attachments {

using startup::Text;

namespace {

const QString ArticlesTable = QStringLiteral("Articles");
// The order by reference that Seek searches in and keepUnmatched walks in.
const QString ReferenceIndex = QStringLiteral("IndexOnReference");
const QDate UndatedArticles(2000, 1, 1);
constexpr int KeepMark = 888;

// The widths of the text fields a references file fills, in their order.
constexpr std::array<int, RefSupplyKind> TextWidths{255, 50, 20, 20, 20, 10, 3};
// Article fields by position: the layouts all begin alike.
enum ArticleColumn : int { ColBaseDate = 12, ColAlterDate = 13 };

// Raises an error for a file that cannot be opened, since empty bytes would pass for a price list
// without lines.
QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        dao::Fail(3044, {path});
    return file.readAll();
}

// The article whose reference equals `reference` but for letter case; false when none.
bool SeekReference(dao::Recordset& articles, const QString& reference)
{
    if (reference.trimmed().isEmpty())
        return false;
    // Seek stops at the first article at or after the reference, which may be a different one:
    // seeking B in a base of A and C lands on C. The comparison after it confirms the match.
    articles.Seek(u">=", {reference});
    return !articles.NoMatch() &&
           articles.Fields(u"Reference").Value().toString().compare(reference, Qt::CaseInsensitive) == 0;
}

// Null, zero and text that is no number count alike as a value still to be filled from the
// previous base.
bool IsEmptyOrZero(const QVariant& value)
{
    return value.isNull() || value.toDouble() == 0;
}

// The cells of a price workbook.
constexpr int WorkbookCurrencyRow = 5;
constexpr int WorkbookDivisorRow = 6;
constexpr int WorkbookDateRow = 8;
constexpr int FirstGroupRow = 16;
constexpr int LastGroupRow = 507;
constexpr int FirstPriceRow = 3;
constexpr int LastPriceRow = 65536;
constexpr double EarliestWorkbookDate = 30000;
constexpr double LatestWorkbookDate = 60000;

// A discount group of a workbook: its code and percentage (NoDiscountMark for none).
struct DiscountGroup {
    QString code;
    // In percent, so a cell of 0.25 is kept as 25.
    double discount = 0;
};

// Trimmed and in capitals, so group codes on the first sheet and codes on the price sheets compare
// equal whatever their case. A cell that holds no text, such as a number, gives the sheet's text
// for it.
QString CodeIn(const sheet::Sheet& sheet, int row, int col)
{
    const sheet::Value value = sheet.value(row, col);
    return (value.isText() ? value.asText() : sheet.text(row, col)).trimmed().toUpper();
}

QList<DiscountGroup> ReadDiscountGroups(const sheet::Sheet& sheet)
{
    QList<DiscountGroup> groups;
    for (int row = FirstGroupRow; row <= LastGroupRow; ++row) {
        const QString code = CodeIn(sheet, row, 1);
        if (code.isEmpty())
            continue;
        const sheet::Value discount = sheet.value(row, 2);
        // Stays 0 for a zero, a negative number or a text. An empty cell is different: its mark
        // lets matchPrevious bring back the previous discount.
        double percent = 0;
        if (discount.isEmpty())
            percent = NoDiscountMark;
        else if (discount.isNumber() && discount.asNumber() > 0)
            percent = discount.asNumber() * 100;
        groups.append({code, percent});
    }
    return groups;
}

// Runs `step` with the base closed whatever happens.
template <class Step> void WithWorkBase(const QString& path, Step&& step)
{
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("PriceListUpdate"));
    // Closes the workspace after an exception too; the commit below is then skipped, so the step's
    // changes are not kept. An error of the close itself is swallowed, as it must not escape while
    // another one is under way.
    const auto close = qScopeGuard([&] { dao::ErrorNumberOf([&] { workspace.Close(); }); });
    dao::Database base = workspace.OpenDatabase(path, true);
    workspace.BeginTrans();
    step(base);
    workspace.CommitTrans();
    base.Close();
}

} // namespace

// Cuts one line for both kinds of text file and stops the run when its shape is wrong. Once it
// returns, fields holds at least minimumSeparators entries, which lets the callers index it by the
// configured columns. The entries point into line, so the caller's list of lines must stay
// unchanged while they are in use.
void PriceListRun::splitLine(const QString& line, int lineNumber, QChar separator, int minimumSeparators,
                             const QString& fileName, QList<QStringView>& fields) const
{
    const int separators = SplitPriceLine(line, separator, fields);
    if (separators > MostLineSeparators)
        FailGeneral(Text(TxtTooManySeparators) + QLatin1Char(' ') + QString::number(lineNumber));
    if (separators < minimumSeparators)
        Fail(Text(3749) + QLatin1Char(' ') + filesFolder_ + fileName + QLatin1Char(' ') + Text(7678) +
                 QLatin1Char(' ') + source_.configFile,
             QString(), ui::vbCritical);
}

void PriceListRun::fill()
{
    // A price workbook rules the references file out: its prices go onto a copy of the current
    // base.
    const bool references = !pricesFileIsExcel_ && !referencesFile_.trimmed().isEmpty() &&
                            QFileInfo::exists(filesFolder_ + referencesFile_);
    const bool prices = !pricesFile_.isEmpty() && (pricesFileIsExcel_ || QFileInfo::exists(filesFolder_ + pricesFile_));
    if (!references && !prices)
        Fail(Text(TxtNoPriceFile) + QLatin1Char(' ') + filesFolder_, Text(1803), ui::vbCritical);
    // With both text files the base is built from the references first and then priced; with
    // prices alone the articles come from the current base.
    if (references)
        buildFromReferences();
    else
        copyCurrentBase();
    if (!prices)
        return;
    // Must come before the prices are applied: applyPricesFile writes this date into the articles,
    // and readPriceWorkbook replaces it with the date in the workbook.
    pricesDate_ = PriceFileDate(pricesFile_);
    if (pricesFileIsExcel_)
        applyPriceWorkbook();
    else
        applyPricesFile();
    pricesApplied_ = true;
}

void PriceListRun::buildFromReferences()
{
    const QString temp = startup::G().TempFolder;
    if (QFileInfo::exists(workBase()) && !QFile::remove(workBase()))
        Fail(Text(3521) + QLatin1Char(' ') + workBase(), Text(2118), ui::vbCritical);
    progress_.stage(11);
    progress_.caption(Text(1854) + QLatin1Char(' ') + baseFile_);
    database::ArticleDatabaseSwitches switches;
    switches.withMatchTable = true;
    if (database::CreateArticleDatabase(temp, baseFile_, switches))
        Fail(QString(), QString(), 0);
    progress_.stage(12);
    referencesDate_ = PriceFileDate(referencesFile_);
    const ReferencesLayout layout = ReadReferencesLayout(ConfigurationFilePath(source_.configFile));
    progress_.stage(13);
    const QStringList lines = PriceFileLines(ReadWholeFile(filesFolder_ + referencesFile_));
    progress_.stage(14);
    skippedFile_ = referencesFile_;
    // The day as the base stores it, worked out once rather than for every article.
    const QVariant day = sheet::DateToSerial(referencesDate_);
    // The articles go in within one transaction, so a bad number halfway leaves none of them in
    // the work base.
    WithWorkBase(workBase(), [&](dao::Database& base) {
        dao::Recordset articles = base.OpenRecordset(ArticlesTable, dao::dbOpenTable);
        QList<QStringView> fields;
        std::array<QString, ReferenceFieldCount> values;
        const qsizetype first = layout.text.ignoreFirstLine ? 1 : 0;
        for (qsizetype i = first; i < lines.size(); ++i) {
            const int lineNumber = int(i + 1);
            splitLine(lines[i], lineNumber, layout.text.separator, layout.minimumSeparators, referencesFile_, fields);
            bool tooLong = false;
            for (int k = 0; k < ReferenceFieldCount; ++k) {
                values[k] = layout.keys[k].valueIn(fields);
                // Measured before the value maps, which cut their own results to the width. A
                // family of 21 characters skips the line even when the map would shorten it.
                tooLong = tooLong || (k < RefSupplyKind && values[k].size() > TextWidths[k]);
            }
            if (tooLong) {
                // A text that is too long costs one line, noted by its number, whereas a bad
                // number below stops the run.
                skippedLines_ << lineNumber;
                continue;
            }
            values[RefFamily] = layout.family.apply(values[RefFamily], TextWidths[RefFamily]);
            values[RefUserField] = layout.userField.apply(values[RefUserField], TextWidths[RefUserField]);
            values[RefSupplier] = layout.manufacturer.apply(values[RefSupplier], TextWidths[RefSupplier]);
            articles.AddNew();
            // The enum value is also the field's position in Articles, so neither order may change
            // alone.
            for (int k = 0; k < RefSupplyKind; ++k)
                articles.Fields(k).setValue(values[k]);
            for (int k = RefSupplyKind; k < ReferenceFieldCount; ++k) {
                const bool whole = k == RefSupplyKind || k == RefKindOfWork;
                // An empty text counts as 0 in number(), which is accepted for a price or a
                // discount. The two whole-number fields must be filled when read from a column; an
                // empty fixed value still gives 0.
                const bool emptyColumn = whole && layout.keys[k].column > 0 && values[k].trimmed().isEmpty();
                const std::optional<double> number = layout.text.number(values[k]);
                if (emptyColumn || !number)
                    FailGeneral(Text(TxtNotANumber) + QLatin1Char(' ') + QString::number(lineNumber) +
                                QStringLiteral(" : ") + values[k]);
                articles.Fields(k).setValue(whole ? QVariant(qRound(*number)) : QVariant(*number));
            }
            articles.Fields(ColBaseDate).setValue(day);
            articles.Fields(ColAlterDate).setValue(day);
            articles.Update();
            progress_.step(int((i + 1) * 100 / lines.size()));
        }
        articles.Close();
    });
    progress_.stage(15);
    progress_.step(0);
    progress_.caption(Text(877));
    // matchPrevious goes by this flag: after an import, prices and discounts missing in the file
    // are filled from the previous base.
    referencesWereImported_ = true;
}

void PriceListRun::copyCurrentBase()
{
    progress_.stage(11);
    bool failed = false;
    EnsureConfigurationDatabase(ConfigurationFilePath(source_.configFile), failed);
    if (failed)
        Fail(QString(), QString(), 0);
    progress_.stage(12);
    // CompactDatabase does not write over an existing file, so the old work base is deleted first.
    if (QFileInfo::exists(workBase()) && !QFile::remove(workBase()))
        Fail(Text(3521) + QLatin1Char(' ') + workBase(), Text(2118), ui::vbCritical);
    progress_.stage(13);
    progress_.caption(Text(1797) + QLatin1Char(' ') + baseFile_ + QLatin1Char(' ') + Text(3509));
    dao::Error failure(0, QString());
    // The compaction is the copy: the new prices are then written into the work base, not into the
    // current one.
    if (dao::ErrorNumberOf([&] { dao::DBEngine::CompactDatabase(SupplierBaseFolder() + baseFile_, workBase()); },
                           &failure))
        Fail(Text(3397) + QStringLiteral("\r\n\r\n") + failure.Description(), Text(1803), ui::vbCritical);
    progress_.stage(15);
    progress_.step(0);
    progress_.caption(Text(876));
}

void PriceListRun::applyPricesFile()
{
    progress_.stage(16);
    const PricesLayout layout = ReadPricesLayout(ConfigurationFilePath(source_.configFile), pricesFile_);
    // Both must be columns of the line. A fixed value is column 0 and would index fields at -1
    // below.
    if (layout.referenceColumn < 1 || layout.priceColumn < 1)
        Fail(Text(TxtNoPriceColumns) + QLatin1Char(' ') + source_.configFile, Text(1803), ui::vbCritical);
    // A configured divisor that is no number arrives as 0, and a file name whose four characters
    // are no number gives -1.
    if (layout.divisor <= 0)
        FailGeneral(Text(TxtBadDivisor) + QLatin1Char(' ') + QString::number(layout.divisor));
    progress_.stage(17);
    const QStringList lines = PriceFileLines(ReadWholeFile(filesFolder_ + pricesFile_));
    progress_.stage(18);
    const QVariant day = sheet::DateToSerial(pricesDate_);
    WithWorkBase(workBase(), [&](dao::Database& base) {
        dao::Recordset articles = base.OpenRecordset(ArticlesTable, dao::dbOpenTable);
        articles.setIndex(ReferenceIndex);
        QList<QStringView> fields;
        const qsizetype first = layout.text.ignoreFirstLine ? 1 : 0;
        for (qsizetype i = first; i < lines.size(); ++i) {
            const int lineNumber = int(i + 1);
            splitLine(lines[i], lineNumber, layout.text.separator, layout.minimumSeparators, pricesFile_, fields);
            // A line for an article the base does not hold is passed over before its price is
            // read, so a bad price there does not stop the run. A reference given twice keeps the
            // price of its later line.
            if (!SeekReference(articles, fields.at(layout.referenceColumn - 1).toString()))
                continue;
            const QStringView priceText = fields.at(layout.priceColumn - 1);
            const std::optional<double> price = layout.text.number(priceText);
            if (!price)
                FailGeneral(Text(TxtNotANumber) + QLatin1Char(' ') + QString::number(lineNumber) +
                            QStringLiteral(" : ") + priceText.toString());
            articles.Edit();
            if (!layout.currency.isEmpty())
                articles.Fields(u"Currencies").setValue(layout.currency);
            // A price of 1250 for 100 units is stored as 12.5.
            articles.Fields(u"HardPrice").setValue(*price / layout.divisor);
            articles.Fields(u"BaseDate").setValue(day);
            articles.Fields(u"AlterDate").setValue(day);
            articles.Update();
            progress_.step(int((i + 1) * 100 / lines.size()));
        }
        articles.Close();
    });
    progress_.stage(19);
    progress_.step(100);
}

void PriceListRun::applyPriceWorkbook()
{
    progress_.stage(16);
    const QString path = filesFolder_ + pricesFile_;
    if (!QFileInfo::exists(path)) {
        progress_.stage(19);
        return;
    }
    // The buffer workbook is emptied by WithBufferWorkbook whatever the outcome.
    std::optional<Stop> stop;
    startup::WithBufferWorkbook([&](sheet::Workbook& workbook) {
        // A Stop is held back until WithBufferWorkbook has returned and then thrown again, so the
        // buffer workbook is emptied before the run ends.
        try {
            readPriceWorkbook(workbook, path);
        } catch (const Stop& failure) {
            stop = failure;
        }
    });
    if (stop)
        throw *stop;
    progress_.stage(19);
    progress_.step(100);
}

void PriceListRun::readPriceWorkbook(sheet::Workbook& workbook, const QString& path)
{
    const QString title = Text(4318);
    try {
        workbook.read(path);
    } catch (const sheet::Error& error) {
        Fail(Text(3449) + QLatin1Char(' ') + path + QStringLiteral("\r\n\r\n") + QString::fromUtf8(error.what()), title,
             ui::vbCritical);
    }
    // Sheet 1 holds the date, currency, divisor and discount groups; the sheets from 2 on hold the
    // prices.
    const sheet::Sheet& first = workbook.sheet(1);
    const sheet::Value date = first.value(WorkbookDateRow, 2);
    if (!date.isNumber() || date.asNumber() < EarliestWorkbookDate || date.asNumber() > LatestWorkbookDate)
        Fail(Text(7820), title, ui::vbCritical);
    // The fraction of the serial number is a time of day and is dropped. This date replaces the
    // one from the file name, and matchPrevious later looks for it in AlterDate.
    pricesDate_ = sheet::SerialToDate(std::floor(date.asNumber()));
    const QString currency = CodeIn(first, WorkbookCurrencyRow, 2);
    if (currency.size() != 3)
        Fail(Text(4765), title, ui::vbCritical);
    const sheet::Value divisorCell = first.value(WorkbookDivisorRow, 2);
    // A cell that is no number becomes 0, which the test below refuses with the other wrong
    // divisors.
    const double divisor = divisorCell.isNumber() ? divisorCell.asNumber() : 0;
    if (divisor != 1 && divisor != 10 && divisor != 100 && divisor != 1000)
        Fail(Text(7821), title, ui::vbCritical);
    const QList<DiscountGroup> groups = ReadDiscountGroups(first);
    WithWorkBase(workBase(), [&](dao::Database& base) {
        dao::Recordset articles = base.OpenRecordset(ArticlesTable, dao::dbOpenTable);
        articles.setIndex(ReferenceIndex);
        for (int number = 2; number <= workbook.sheetCount(); ++number) {
            const sheet::Sheet& prices = workbook.sheet(number);
            const int last = std::min(prices.lastRow(), LastPriceRow);
            for (int row = FirstPriceRow; row <= last; ++row) {
                const QString reference = CodeIn(prices, row, 1);
                const sheet::Value price = prices.value(row, 2);
                const auto where = [&] {
                    return Text(7390) + QString::number(number) + QStringLiteral("  ") + Text(7391) +
                           QString::number(row) + QStringLiteral("\r\n\r\n");
                };
                // Rows without a reference may carry other text in the price column, so they are
                // passed over before the price can stop the run.
                if (reference.isEmpty())
                    continue;
                if (!price.isNumber() && !price.isEmpty())
                    FailGeneral(where() + Text(TxtNotANumber) + QLatin1Char(' ') + QString::number(row));
                // An article not in the base is skipped together with its discount code, so an
                // unknown code there does not stop the run.
                if (!SeekReference(articles, reference))
                    continue;
                const QString code = CodeIn(prices, row, 3);
                const auto group = std::find_if(groups.begin(), groups.end(),
                                                [&](const DiscountGroup& entry) { return entry.code == code; });
                dao::Error failure(0, QString());
                // Engine errors of this article are turned into a message that names its sheet and
                // row.
                if (dao::ErrorNumberOf(
                        [&] {
                            articles.Edit();
                            articles.Fields(u"Currencies").setValue(currency);
                            articles.Fields(u"HardPrice").setValue(price.asNumber() / divisor);
                            articles.Fields(u"BaseDate").setValue(pricesDate_);
                            articles.Fields(u"AlterDate").setValue(pricesDate_);
                            articles.Fields(u"UserDefinedField").setValue(code);
                            // A row without a code gets the mark, so the previous discount is put
                            // back in the merge. A known group gives its percentage; an unknown
                            // code changes no discount here and stops the run below.
                            if (code.isEmpty())
                                articles.Fields(u"PriceOff").setValue(NoDiscountMark);
                            else if (group != groups.end())
                                articles.Fields(u"PriceOff").setValue(group->discount);
                            articles.Update();
                        },
                        &failure))
                    FailGeneral(where() + failure.Description());
                // The article is already updated, but Fail leaves WithWorkBase before its commit,
                // so the change is dropped with the rest.
                if (!code.isEmpty() && group == groups.end())
                    Fail(Text(7822) + QLatin1Char(' ') + code + QLatin1Char(' ') + Text(7823), title, ui::vbCritical);
                discountGroupsMatched_ = discountGroupsMatched_ || !code.isEmpty();
            }
        }
        articles.Close();
    });
}

// Carries values from the current base into the work base in one transaction. matchPrevious reads
// both and returns the pairs, one UPDATE applies them, and keepUnmatched adds what found no
// partner. The previous base is open twice: through previousBase for its recordset, and attached
// as previous for the SQL.
void PriceListRun::mergeWithPrevious()
{
    const QString previousPath = SupplierBaseFolder() + baseFile_;
    const bool keepPrevious = ConfigurationSwitch(UpgradeSection, QStringLiteral("keeppreviousrefs"),
                                                  ConfigurationFilePath(source_.configFile));
    progress_.caption(Text(5699));
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("PriceListUpdate"));
    const auto close = qScopeGuard([&] { dao::ErrorNumberOf([&] { workspace.Close(); }); });
    dao::Database base = workspace.OpenDatabase(workBase(), true);
    dao::Database previousBase;
    dao::Error failure(0, QString());
    // Opened exclusively and read-only, so a base in use elsewhere is reported here, before the
    // work base is changed.
    if (dao::ErrorNumberOf([&] { previousBase = dao::DBEngine::OpenDatabase(previousPath, true, true); }, &failure))
        Fail(Text(3358) + QLatin1Char(' ') + baseFile_ + QStringLiteral("\r\n\r\n") + Text(1071) +
                 QStringLiteral("\r\n\r\n") + failure.Description(),
             Text(1803), ui::vbCritical);
    const auto closePrevious = qScopeGuard([&] { dao::ErrorNumberOf([&] { previousBase.Close(); }); });
    base.Execute(QStringLiteral("ATTACH DATABASE ? AS previous;"), {previousPath});
    progress_.stage(21);
    workspace.BeginTrans();
    progress_.stage(22);
    // An entry [12,7,0,1] gives article 12 the supply kind, work time, kind of work and discount
    // of previous article 7 and leaves its price alone. The first three are taken for each pair;
    // the last two numbers are the price and discount switches.
    const PreviousMatches matches = matchPrevious(base);
    // The new articles take their previous values in one statement.
    base.Execute(QStringLiteral("WITH m(n, p, price, discount) AS (SELECT json_extract(value, '$[0]'), "
                                "json_extract(value, '$[1]'), json_extract(value, '$[2]'), json_extract(value, '$[3]') "
                                "FROM json_each(?)) "
                                "UPDATE Articles SET SupplyKind = o.SupplyKind, WorkTime = o.WorkTime, "
                                "KindOfWork = o.KindOfWork, "
                                "HardPrice = CASE WHEN m.price THEN o.HardPrice ELSE Articles.HardPrice END, "
                                "PriceOff = CASE WHEN m.discount THEN o.PriceOff ELSE Articles.PriceOff END "
                                "FROM m JOIN previous.Articles AS o ON o._rowid_ = m.p "
                                "WHERE Articles._rowid_ = m.n;"),
                 {QString::fromLatin1(matches.updates)});
    // Comes after the matching, whose walk must see the new articles alone; added earlier, the old
    // ones would match themselves.
    if (keepPrevious)
        keepUnmatched(base, previousBase, matches.matched);
    progress_.step(95);
    workspace.CommitTrans();
    // SQLite refuses to detach a database inside a transaction, so this waits for the commit.
    base.Execute(QStringLiteral("DETACH DATABASE previous;"));
    base.Close();
    progress_.step(0);
}

// New articles B and D against previous A, C and D: for B the walk passes A and stops at C, no
// match; for D it passes C and finds D at ordinal 2. So matched holds 2, and keepUnmatched carries
// over A and C.
PriceListRun::PreviousMatches PriceListRun::matchPrevious(const dao::Database& base) const
{
    // Both lists in the order of their reference index: the previous article a
    // new one finds is the first whose reference sorts at or after its own, so
    // the walk over the previous list only goes forward.
    dao::RowReader articles =
        base.ReadRows(QStringLiteral("SELECT _rowid_, Reference, HardPrice, PriceOff, AlterDate, UserDefinedField "
                                     "FROM main.Articles ORDER BY Reference, _rowid_"));
    dao::RowReader previous =
        base.ReadRows(QStringLiteral("SELECT _rowid_, Reference FROM previous.Articles ORDER BY Reference, _rowid_"));
    dao::RowReader counted = base.ReadRows(QStringLiteral("SELECT count(*) FROM main.Articles"));
    const qint64 count = std::max<qint64>(1, counted.Next() ? counted.Value(0).toLongLong() : 0);
    qint64 done = 0;
    PreviousMatches matches;
    matches.updates = "[";
    bool previousLeft = previous.Next();
    // Position in the previous list, from 0, not a row id. keepUnmatched counts the same way, so
    // it must move with each step of previous.
    qint64 ordinal = 0;
    QString previousReference = previousLeft ? previous.Value(1).toString() : QString();
    while (articles.Next()) {
        progress_.step(int(++done * 100 / count));
        const QString reference = articles.Value(1).toString();
        if (reference.trimmed().isEmpty())
            continue;
        // Empty previous references sort first and never match.
        while (previousLeft && (previous.Value(1).isNull() || dao::CompareText(previousReference, reference) < 0)) {
            previousLeft = previous.Next();
            ++ordinal;
            previousReference = previousLeft ? previous.Value(1).toString() : QString();
        }
        // The previous article is not passed on a match, so two new articles with one reference
        // both take its values. A second previous article with that reference stays unmatched.
        if (!previousLeft || previousReference.compare(reference, Qt::CaseInsensitive) != 0)
            continue;
        matches.matched.insert(ordinal);
        const QVariant priceOff = articles.Value(3);
        bool takePrice = false;
        bool takeDiscount = true;
        // After an import the new file's own price and discount win, and a 0 or Null is filled
        // from the previous base.
        if (referencesWereImported_) {
            takePrice = IsEmptyOrZero(articles.Value(2));
            takeDiscount = IsEmptyOrZero(priceOff);
        } else {
            // In a copied base the price stays. The discount comes from the previous base unless
            // this run's workbook set it: an article dated pricesDate_ with a code and 25 keeps
            // 25, one with the mark gets its old discount back.
            takeDiscount = !(discountGroupsMatched_ && articles.Value(4).toDate() == pricesDate_ &&
                             !articles.Value(5).toString().trimmed().isEmpty() && !priceOff.isNull() &&
                             priceOff.toDouble() != NoDiscountMark);
        }
        if (matches.updates.size() > 1)
            matches.updates += ',';
        matches.updates += '[' + QByteArray::number(articles.Value(0).toLongLong()) + ',' +
                           QByteArray::number(previous.Value(0).toLongLong()) + ',' + (takePrice ? '1' : '0') + ',' +
                           (takeDiscount ? '1' : '0') + ']';
    }
    // Without matches the text is [] and the UPDATE changes nothing.
    matches.updates += ']';
    return matches;
}

void PriceListRun::keepUnmatched(const dao::Database& base, const dao::Database& previousBase,
                                 const QSet<qint64>& matched) const
{
    // The previous articles no new one matched stay, marked; the previous list is
    // walked in the order the matching walked it.
    dao::Recordset articles = base.OpenRecordset(ArticlesTable, dao::dbOpenTable);
    dao::Recordset previous = previousBase.OpenRecordset(ArticlesTable, dao::dbOpenTable);
    // This index must give the order in which matchPrevious read the list, by Reference and row
    // id, or the ordinals would point at other articles.
    previous.setIndex(ReferenceIndex);
    const dao::FieldCollection fields = articles.Fields();
    qint64 ordinal = 0;
    for (previous.MoveFirst(); !previous.EOF_(); previous.MoveNext(), ++ordinal) {
        if (matched.contains(ordinal))
            continue;
        articles.AddNew();
        // A field the previous layout lacks stays empty.
        for (int k = 0; k < fields.Count(); ++k)
            dao::ErrorNumberOf([&] { articles.Fields(k).setValue(previous.Fields(fields[k].Name()).Value()); });
        // Set after the copy, which brings the old article's own PrintedWidth along.
        articles.Fields(u"PrintedWidth").setValue(KeepMark);
        articles.Update();
    }
    previous.Close();
    articles.Close();
}

} // namespace attachments
