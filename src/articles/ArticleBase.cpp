/*
 * Fills an ArticleBase from a file on disk and keeps it consistent until it is closed.
 * OpenArticleBase resets the value, opens the file and its Articles table, then classifies the
 * base; the supplier, marker table and extended column steps follow and depend on that kind.
 * Optional tables and fields are probed through dao::ErrorNumberOf, so a missing one leaves its
 * flag at the default instead of ending the opening. The lock functions stand apart and work on a
 * bare database, through SettingsTable.
 */
#include "articles/ArticleBase.h"

#include "database/ArticleDatabase.h"
#include "database/DatabaseCreation.h"
#include "database/RightsFile.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QFileInfo>

namespace articles {

using startup::Text;

namespace {

constexpr int BaseOpenAttempts = 4;
constexpr int ExtendedFieldCount = 100;
constexpr int ForcedPriceFieldCount = 25;
const QString DiscountBaseFileName = QStringLiteral("remises.rem");

void ShowArticleBaseError(const QString& text)
{
    ui::MsgBox(text, ui::vbCritical, QString());
}

// Opens the base and its table, retrying other failures than 3051.
bool OpenBaseFile(ArticleBase& base)
{
    dao::Workspace workspace = startup::G().TheWorkspace;
    // Both steps below share these two variables, so the limit holds for the whole opening: three
    // failures on the file leave the table no retry after its first one.
    int failures = 0;
    bool readOnly = false;
    const auto attempt = [&](const std::function<void()>& step) {
        for (;;) {
            const int error = dao::ErrorNumberOf(step);
            if (error == 0)
                return true;
            // The first 3051 is retried at once, neither waiting nor counting as a failure. A
            // further one counts like any other error, so the loop must end.
            if (error == 3051 && !readOnly) {
                readOnly = true;
                continue;
            }
            // With a limit of 4, failures one to three each wait a second and the fourth returns
            // at once, so the wait adds up to three seconds at most.
            if (++failures >= BaseOpenAttempts)
                return false;
            ui::WaitSeconds(1);
        }
    };
    const bool opened =
        attempt([&] { base.database = workspace.OpenDatabase(base.path, false, readOnly); }) &&
        attempt([&] { base.articles = base.database.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable); });
    if (!opened)
        ui::MsgBox(Text(3781) + QLatin1Char('\r') + Text(2569), ui::vbExclamation, QString());
    return opened;
}

void ClassifyOpenedBase(ArticleBase& base)
{
    const dao::FieldCollection fields = base.articles.Fields();
    base.kind = ClassifyArticleBase(base.path, fields.Count());
    // An error here, such as a missing Currencies field, leaves directCurrencyData false, and the
    // currency is then handled as a number.
    dao::ErrorNumberOf([&] { base.directCurrencyData = fields[QStringLiteral("Currencies")].Type() == dao::dbText; });
}

// Header of a supplier base: its type and names; false when it cannot be read.
struct SupplierHeader {
    QString firstField, databaseType, databaseName, supplierCode;
};
bool ReadSupplierHeader(const dao::Database& database, SupplierHeader& header)
{
    // The whole read is one guarded step: any missing field makes the result false, though the
    // fields read before it stay filled in `header`.
    return dao::ErrorNumberOf([&] {
               dao::Recordset table = database.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
               table.MoveFirst();
               header.firstField = table.Fields(0).Value().toString();
               header.databaseType = table.Fields(QStringLiteral("DatabaseType")).Value().toString();
               header.databaseName = table.Fields(QStringLiteral("DatabaseName")).Value().toString();
               header.supplierCode = table.Fields(QStringLiteral("SupplierCode")).Value().toString();
               table.Close();
           }) == 0;
}

// Links a discount-coded supplier base of directory 9 to remises.rem.
bool LinkDiscountBase(ArticleBase& base, const SupplierHeader& header, bool privateBase)
{
    const QString folder = startup::G().DatabaseDirectories[SupplierDirectory];
    const QString discountPath = folder + DiscountBaseFileName;
    base.codeRemiseIsExternal = true;
    // Without remises.rem the base is refused: the false goes through OpenSupplierBase to
    // OpenArticleBase, which closes the base again.
    if (!QFileInfo::exists(discountPath)) {
        ShowArticleBaseError(Text(3756) + QLatin1Char(' ') + base.path + QLatin1Char(' ') + Text(2611) +
                             QStringLiteral("\r\n") + Text(4135) + folder + Text(5767) + QStringLiteral("\r\n\r\n") +
                             Text(6256));
        return false;
    }
    base.codeFab = header.supplierCode.trimmed().toUpper();
    base.discountBaseOpen = true;
    const int error = dao::ErrorNumberOf([&] {
        base.discountDatabase = startup::G().TheWorkspace.OpenDatabase(discountPath, false, false);
        dao::Recordset discountHeader = base.discountDatabase.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        discountHeader.setIndex(QStringLiteral("FABIndex"));
        // Seek works on the current index, so FABIndex must be set first. A code that is not found
        // only brings a message; the steps below still run and the link is made.
        discountHeader.Seek(u"=", {base.codeFab});
        if (discountHeader.NoMatch()) {
            ShowArticleBaseError(Text(4055) + QLatin1Char(' ') + base.codeFab + QLatin1Char(' ') + Text(2596));
        } else if (!privateBase) {
            // Differing names are reported but do not refuse the base either. Private bases skip
            // this comparison.
            const QString discountName = discountHeader.Fields(QStringLiteral("DatabaseName")).Value().toString();
            if (!database::IsSameDatabaseName(discountName, header.databaseName, false))
                ShowArticleBaseError(Text(4415) + QLatin1Char(' ') + discountName.trimmed().toUpper() +
                                     QStringLiteral("\r\n") + Text(5148) + QLatin1Char(' ') +
                                     header.databaseName.trimmed().toUpper() + QStringLiteral("\r\n\r\n") + Text(4650));
        }
        discountHeader.Close();
        // ContextualRebates may be absent. Its own guard keeps that error from reaching the outer
        // step, which would otherwise refuse the base before remises is opened.
        dao::ErrorNumberOf([&] {
            base.contextRebatesRecordset =
                base.discountDatabase.OpenRecordset(QStringLiteral("ContextualRebates"), dao::dbOpenTable);
            base.contextRebatesRecordset.setIndex(QStringLiteral("ContextRebateIndex"));
        });
        base.discountRecordset = base.discountDatabase.OpenRecordset(QStringLiteral("remises"), dao::dbOpenTable);
        base.discountRecordset.setIndex(QStringLiteral("MainIndex"));
    });
    if (error == 0)
        return true;
    ShowArticleBaseError(Text(3360) + QLatin1Char(' ') + discountPath + QStringLiteral("\r\n") + Text(1072));
    // With the flag cleared, ArticleBase::close passes over the discount base, so the database is
    // closed here.
    base.discountBaseOpen = false;
    dao::ErrorNumberOf([&] { base.discountDatabase.Close(); });
    return false;
}

// Steps of a base whose name carries a supplier code; false refuses the base.
bool OpenSupplierBase(ArticleBase& base)
{
    // In any other directory the bracketed code only brings a message. The base opens with
    // namedAsSupplierBase still false, so ReadMarkerTables goes on to look for MatchReference in
    // it.
    if (base.directory != SupplierDirectory && base.directory != DatedBaseDirectory) {
        ShowArticleBaseError(Text(3756) + QLatin1Char(' ') + base.path + QLatin1Char(' ') + Text(2572) +
                             QStringLiteral("\r\n") + Text(4560) + QStringLiteral("\r\n\r\n") + Text(4744));
        return true;
    }
    base.namedAsSupplierBase = true;
    SupplierHeader header;
    base.itsAWebDatabase = ReadSupplierHeader(base.database, header);
    const QString type = header.databaseType.toUpper();
    // A base without a readable Header, or of another type, is accepted as it is and gets no
    // discount link.
    if (!base.itsAWebDatabase ||
        (!type.contains(QLatin1String("CODE REMISE")) && !type.contains(QLatin1String("DISCOUNT CODE"))))
        return true;
    if (type.contains(QLatin1String("CODE REMISE"))) {
        base.discountCodeBase = true;
        base.discountCodeDate = DiscountDateCode(header.databaseName);
    }
    const QString first = header.firstField.toUpper();
    // `first` is already in upper case, so the accented word is raised too before the search.
    const bool privateBase =
        first.contains(QLatin1String("PRIVATE")) || first.contains(QStringLiteral("privée").toUpper());
    if (base.directory == SupplierDirectory)
        return LinkDiscountBase(base, header, privateBase);
    // Only directory 10 gets this far: the user is told, and the base opens without a link to
    // remises.rem.
    ShowArticleBaseError(Text(3756) + QLatin1Char(' ') + base.path + QLatin1Char(' ') + Text(2573) +
                         QStringLiteral("\r\n") + Text(4561) + QStringLiteral("\r\n\r\n") + Text(4744));
    return true;
}

// Column names of an extended base; a name cleaned here (a language column
// still named "Text Field", line feeds at its end) is stored back only when
// `mayWrite`.
void ReadExtendedColumns(ArticleBase& base, bool mayWrite)
{
    ExtendedColumns& columns = base.extended;
    dao::Recordset fields;
    if (dao::ErrorNumberOf([&] {
            fields = base.database.OpenRecordset(QStringLiteral("XtendedFields"), dao::dbOpenTable);
            fields.setIndex(QStringLiteral("IndexOnPosition"));
            fields.MoveFirst();
        }) != 0)
        return;
    QString flags;
    dao::ErrorNumberOf([&] { flags = fields.Fields(QStringLiteral("FutureUse")).Value().toString(); });
    // Padding to 100 characters makes at(0) to at(3) valid for any stored text. An empty or
    // unreadable FutureUse becomes all spaces, which leaves the four flags false.
    flags = flags.leftJustified(100, QLatin1Char(' '));
    columns.hideUnnamedNumericFields = flags.at(0) == QLatin1Char('X');
    columns.showCoeffColumn25 = flags.at(1) == QLatin1Char('X');
    columns.showCoeffColumn26 = flags.at(2) == QLatin1Char('X');
    columns.hideUnnamedLanguages = flags.at(3) == QLatin1Char('X');
    for (int position = FirstExtendedColumn; position <= LastExtendedColumn; ++position) {
        // Each position has its own guard, so an error on one column does not stop the reading of
        // the next ones.
        dao::ErrorNumberOf([&] {
            fields.Seek(u"=", {position});
            if (fields.NoMatch())
                return;
            const QString stored = fields.Fields(QStringLiteral("FieldName")).Value().toString();
            QString name = stored;
            // Position 88 becomes "Language 01" and position 92 "Language 05".
            if (position >= 88 && position <= 92 && name.startsWith(QLatin1String("Text Field")))
                name = QStringLiteral("Language %1").arg(position - 87, 2, 10, QLatin1Char('0'));
            while (name.endsWith(QLatin1Char('\n')))
                name.chop(1);
            // The cleaned name is kept in memory even when it may not be written, so a read-only
            // base shows the same names.
            columns.names[std::size_t(position)] = name;
            if (name != stored && mayWrite) {
                fields.Edit();
                fields.Fields(QStringLiteral("FieldName")).setValue(name);
                fields.Update();
            }
        });
    }
    dao::ErrorNumberOf([&] { fields.Close(); });
}

bool HasArticleBaseTable(const dao::Database& database, const QString& table)
{
    // Looking up a table that does not exist raises an error, and that error is the test.
    return dao::ErrorNumberOf([&] { database.TableDefs()[table]; }) == 0;
}

// A virtual base with a VirtualMatch table asks no question; an ordinary base
// with a MatchReference table goes by reference, a configuration one when its
// first record says so.
void ReadMarkerTables(ArticleBase& base)
{
    if (base.kind.virtualBase) {
        base.noQuestion = HasArticleBaseTable(base.database, QStringLiteral("VirtualMatch"));
        return;
    }
    if (base.kind.priceBook || base.namedAsSupplierBase)
        return;
    base.articlesByReference = HasArticleBaseTable(base.database, QStringLiteral("MatchReference"));
    // An empty MatchReference table, or one that cannot be read, leaves matchReferenceIsConfig
    // false while the base still goes by reference.
    if (base.articlesByReference)
        dao::ErrorNumberOf([&] {
            dao::Recordset match = base.database.OpenRecordset(QStringLiteral("MatchReference"), dao::dbOpenTable);
            match.MoveFirst();
            base.matchReferenceIsConfig = match.Fields(0).Value().toString() == QLatin1String("CONFIG");
            match.Close();
        });
}

} // namespace

// The order of the tests matters: the extended count of 100 is also above 25, so it must be tried
// before the price book. For an ordinary name, 100 fields give extended and forced price, 60 a
// price book, 25 a forced price and 24 no flag. For a virtual name the count decides only the
// forced price, from 25 fields up.
BaseKind ClassifyArticleBase(const QString& fileName, int fieldCount)
{
    BaseKind kind;
    if (IsVirtualBaseName(fileName)) {
        kind.virtualBase = true;
        kind.forcedPrice = fieldCount >= ForcedPriceFieldCount;
    } else if (fieldCount == ExtendedFieldCount) {
        kind.extended = true;
        kind.forcedPrice = true;
    } else if (fieldCount > ForcedPriceFieldCount) {
        kind.priceBook = true;
    } else if (fieldCount == ForcedPriceFieldCount) {
        kind.forcedPrice = true;
    }
    return kind;
}

bool IsVirtualBaseName(const QString& fileName)
{
    return fileName.trimmed().endsWith(QLatin1String(".VDB"), Qt::CaseInsensitive);
}

bool HasSupplierCode(const QString& fileName)
{
    // Only the first "[" is tried: "[a][AB12]" has no code, as the character five places after its
    // first bracket is "B". The size test keeps at() in range.
    const qsizetype open = fileName.indexOf(QLatin1Char('['));
    return open >= 0 && open + 5 < fileName.size() && fileName.at(open + 5) == QLatin1Char(']');
}

QString DiscountDateCode(const QString& databaseName)
{
    // For "AB[0324]" the brackets are at 2 and 7, so the result is "20" + "24" + "03" + "01", that
    // is "20240301". The guards keep the start of the first cut from going negative and make sure
    // that two characters follow the "[".
    const qsizetype open = databaseName.indexOf(QLatin1Char('['));
    const qsizetype close = databaseName.indexOf(QLatin1Char(']'));
    if (open < 0 || close < 2 || open + 3 > databaseName.size())
        return QString();
    return QStringLiteral("20") + databaseName.mid(close - 2, 2) + databaseName.mid(open + 1, 2) + QStringLiteral("01");
}

bool ArticleBase::isOpen() const
{
    // The recordset itself is asked, so there is no flag to keep in step; any error counts as
    // closed.
    return dao::ErrorNumberOf([&] { articles.Fields().Count(); }) == 0;
}

void ArticleBase::close()
{
    // Recordsets are closed before the database they come from, and each call has its own guard,
    // so that one failure does not leave the rest open.
    if (discountBaseOpen) {
        dao::ErrorNumberOf([&] { discountRecordset.Close(); });
        dao::ErrorNumberOf([&] { contextRebatesRecordset.Close(); });
        dao::ErrorNumberOf([&] { discountDatabase.Close(); });
        discountBaseOpen = false;
    }
    if (thisBaseHandlesATree)
        dao::ErrorNumberOf([&] { treeRecordset.Close(); });
    thisBaseHandlesATree = false;
    dao::ErrorNumberOf([&] { articles.Close(); });
    dao::ErrorNumberOf([&] { database.Close(); });
    // Only the two handles are replaced. The path, the kind and the other flags keep their values
    // until OpenArticleBase assigns a fresh ArticleBase.
    articles = dao::Recordset();
    database = dao::Database();
}

bool OpenArticleBase(const QString& path, int directory, ArticleBase& base)
{
    // The old base must be closed before the assignment, as close relies on its flags to know what
    // is open.
    base.close();
    base = ArticleBase();
    base.path = path.trimmed();
    // Values outside the range go to the nearest end: 0 becomes 1 and 14 becomes 10.
    base.directory = std::clamp(directory, 1, 10);
    if (!OpenBaseFile(base))
        return false;
    ClassifyOpenedBase(base);
    if (!base.kind.virtualBase && !base.kind.priceBook && HasSupplierCode(startup::GetFileNamePart(base.path)) &&
        !OpenSupplierBase(base)) {
        base.close();
        return false;
    }
    // The right must be known before ReadExtendedColumns, which writes cleaned names back only
    // when it is not "RO" and the database is updatable.
    RefreshAccessRight(base);
    base.thisBaseHandlesATree = dao::ErrorNumberOf([&] {
                                    base.treeRecordset =
                                        base.database.OpenRecordset(QStringLiteral("TreeTable"), dao::dbOpenTable);
                                    base.treeRecordset.setIndex(QStringLiteral("TreeIndex"));
                                }) == 0;
    ReadMarkerTables(base);
    if (base.kind.extended)
        ReadExtendedColumns(base, base.accessRight != QLatin1String("RO") && base.database.Updatable());
    return true;
}

void RefreshAccessRight(ArticleBase& base)
{
    base.accessRight = database::GetDatabaseAccessRight(startup::GetFolderPart(base.path),
                                                        base.kind.virtualBase ? QStringLiteral("VIRTUAL")
                                                                              : QStringLiteral("ARTICLES"));
}

bool IsBaseLocked(const dao::Database& database)
{
    // A missing table, an empty one or a read error all count as unlocked.
    bool locked = false;
    dao::ErrorNumberOf([&] {
        dao::Recordset settings = database.OpenRecordset(QStringLiteral("SettingsTable"), dao::dbOpenTable);
        settings.MoveFirst();
        locked = settings.Fields(QStringLiteral("BaseLocked")).Value().toInt() == 1;
        settings.Close();
    });
    return locked;
}

bool WriteBaseLock(const dao::Database& database, bool locked)
{
    dao::Recordset settings;
    // A failure to open the table is taken to mean that it is missing; if creating it fails too,
    // the lock cannot be written.
    if (dao::ErrorNumberOf(
            [&] { settings = database.OpenRecordset(QStringLiteral("SettingsTable"), dao::dbOpenTable); }) != 0) {
        const int created = dao::ErrorNumberOf([&] {
            database::AppendTable(database, {QStringLiteral("SettingsTable"),
                                             {{"BaseLocked", dao::dbInteger, 0, 0},
                                              {"FreeUsage1", dao::dbText, 50},
                                              {"FreeUsage2", dao::dbText, 250}},
                                             {}});
            settings = database.OpenRecordset(QStringLiteral("SettingsTable"), dao::dbOpenTable);
        });
        if (created != 0)
            return false;
    }
    return dao::ErrorNumberOf([&] {
               // A new table has no record, so a blank one is added first to give MoveFirst and
               // Edit something to work on.
               if (settings.RecordCount() == 0) {
                   settings.AddNew();
                   settings.Update();
               }
               settings.MoveFirst();
               settings.Edit();
               settings.Fields(QStringLiteral("BaseLocked")).setValue(locked ? 1 : 0);
               settings.Update();
               settings.Close();
           }) == 0;
}

} // namespace articles
