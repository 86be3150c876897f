/*
 * Builds the ordering database: a fresh file with one table of lines, read from the minutes of the
 * chosen estimates, and one group table per sort order. OrderingBuild::Run drives it: archives are
 * unpacked to copies, each file is checked, and only then are the lines read, in one transaction,
 * so a failure while reading leaves no lines behind. EstimateReader walks the tasks of one
 * estimate, filters their lines by the order mode and writes them out with the task's quantity
 * worked in. The position of a field in OrderFieldSpecs is its number throughout: tables, queries
 * and insert parameters depend on that order.
 */
#include "ordering/OrderingDatabase.h"

#include "discounts/NoPriceMarker.h"
#include "estimatefile/EstimateArchives.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DatabaseFiles.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <vector>

namespace ordering {

using startup::Text;

namespace {

// Numbers of the program's texts, looked up through Text(). Three of them are not messages but
// data: the family labels are compared with the family of a line, and the blank texts are stored
// in records.
enum OrderingText {
    CreatingText = 1859,
    CreatedText = 5109,
    CheckingText = 6662,
    ReadingText = 2844,
    EndedText = 6293,
    GroupFamilyText = 4780,
    GroupTextFamilyText = 6314,
    BlankSupplierText = 5038,
    BlankReferenceText = 5039,
    EstimateText = 4121,
    CannotOpenText = 2602,
    ErrorNumberText = 2538,
    WrongPricesText = 4951,
    WrongPricesAdviceText = 7727,
    WrongPricesQuestionText = 7728,
    WrongPricesTitleText = 5658,
    BuildFailedText = 5600,
    WhileReadingText = 3720,
    BuildFailedEndText = 561,
    MultiplicationFailedText = 6502,
    MultiplicationKeptText = 4362,
};

// The size is a number of characters for text fields and 0 for the others.
struct FieldSpec {
    const char* name;
    dao::DataType type;
    int size;
};

// The order must match OrderField, whose values index this table. The first 29 names are also
// column names of the Minute table, as MinuteQuery selects them by these names; a field added
// among them has to exist there too.
constexpr FieldSpec OrderFieldSpecs[OrderFieldCount] = {
    {"TaskIndex", dao::dbText, 16},
    {"LineNumber", dao::dbLong, 0},
    {"Description", dao::dbText, 255},
    {"Unit", dao::dbText, 10},
    {"Quantity", dao::dbDouble, 0},
    {"PricePerUnit", dao::dbDouble, 0},
    {"LocalDouble", dao::dbInteger, 0},
    {"SupplyKind", dao::dbInteger, 0},
    {"PriceOff", dao::dbDouble, 0},
    {"CoeffOnPrice", dao::dbDouble, 0},
    {"TotalSupply", dao::dbDouble, 0},
    {"TimePerUnit", dao::dbDouble, 0},
    {"TimeUnit", dao::dbText, 10},
    {"TimeKind", dao::dbInteger, 0},
    {"CoeffOnTime", dao::dbDouble, 0},
    {"TotalTime", dao::dbDouble, 0},
    {"TotalAmountForTime", dao::dbDouble, 0},
    {"TotalCost", dao::dbDouble, 0},
    {"Supplier", dao::dbText, 20},
    {"Reference", dao::dbText, 50},
    {"Familly", dao::dbText, 20},
    {"UserDefinedField", dao::dbText, 20},
    {"ArticleDate", dao::dbDate, 0},
    {"AlterDate", dao::dbDate, 0},
    {"DatabaseSource", dao::dbText, 40},
    {"FreeField", dao::dbText, 10},
    {"KSPForSupply", dao::dbSingle, 0},
    {"KSPForTime", dao::dbSingle, 0},
    {"LineSellingPrice", dao::dbDouble, 0},
    {"TextLibelle", dao::dbText, 255},
    {"SupplyKindTexts", dao::dbText, 50},
    {"DoubleTexts", dao::dbText, 50},
    {"TimeKindTexts", dao::dbText, 50},
    {"PriceSellPerUnit", dao::dbDouble, 0},
};

// The fields read from a minute line: the first 29, then the two selling prices.
constexpr int MinuteFieldsRead = 29;
// These two are positions in the row of MinuteQuery, not field numbers: in a record of the lines
// table, 29 and 30 are TextLibelle and SupplyKindTexts.
constexpr int CalculatedSellingPrice = MinuteFieldsRead;
constexpr int ForcedSellingPrice = MinuteFieldsRead + 1;
// A forced selling price of this value stands for none given.
constexpr double NoForcedPrice = -98765.4321;
// Texts of text lines kept for the next group line.
constexpr std::size_t CollectedTextCount = 11;

// An entry's place in this list is the number by which the sort list, the grouping button and the
// grid columns know it, so reordering it means changing their text tables as well. Each entry
// names the index, its two keys and the table for its groups.
constexpr SortOrder SortOrders[SortOrderCount] = {
    {"IndexOnDesigRefer", DescriptionField, ReferenceField, "FirstGroupDescription"},
    {"IndexOnSupplierReference", SupplierField, ReferenceField, "FirstGroupSupplier"},
    {"IndexOnUserDefReference", UserDefinedFieldField, ReferenceField, "FirstGroupUserKey"},
    {"IndexOnFamilyReference", FamillyField, ReferenceField, "FirstGroupFamily"},
    {"IndexOnSupplierDescription", SupplierField, DescriptionField, "FirstGroupSupplierDescription"},
    {"IndexOnUserDefDescription", UserDefinedFieldField, DescriptionField, "FirstGroupUserKeyDescription"},
    {"IndexOnFamilyDescription", FamillyField, DescriptionField, "FirstGroupFamilyDescription"},
    {"IndexOnReferenceDescription", ReferenceField, DescriptionField, "FirstGroupReference"},
};

// Gives a definition that is not yet part of the database; the caller appends it. The lines table
// and the group tables share this layout, so one insert statement and one way of reading serve
// them all.
dao::TableDef OrderTableDef(const dao::Database& db, const QString& name)
{
    dao::TableDef table = db.CreateTableDef(name);
    for (const FieldSpec& spec : OrderFieldSpecs) {
        dao::Field field = table.CreateField(QLatin1String(spec.name), spec.type, spec.size);
        field.setRequired(false);
        // Empty texts are accepted except in TaskIndex; KindAt, for one, gives an empty text for
        // an unknown kind. The string_view makes this a comparison of characters, not of pointers.
        if (spec.type == dao::dbText)
            field.setAllowZeroLength(spec.name != std::string_view("TaskIndex"));
        table.Fields().Append(field);
    }
    return table;
}

// The order of `fields` is the order of sorting: the first is the main key, and the next decides
// between equal ones.
void AppendIndex(const dao::TableDef& table, const QString& name, std::initializer_list<OrderField> fields)
{
    dao::Index index = table.CreateIndex(name);
    for (const OrderField field : fields)
        index.Fields().Append(index.CreateField(OrderFieldName(field)));
    table.Indexes().Append(index);
}

QString MinuteQuery()
{
    QStringList names;
    for (int field = 0; field < MinuteFieldsRead; ++field)
        names << OrderFieldName(field);
    names << QStringLiteral("FreeDouble1") << QStringLiteral("FreeDouble2");
    return QStringLiteral("SELECT %1 FROM Minute WHERE TaskIndex = ? AND LineNumber >= 0 ORDER BY LineNumber")
        .arg(names.join(u','));
}

// Whether a line's family is the label `text` that marks a kind of line.
bool HasFamilyLabel(const QVariant& family, int text)
{
    const QString label = Text(text);
    return !label.isEmpty() && family.toString().trimmed() == label;
}

// Group lines are the ones that take up the collected texts, and the only ones that
// OrderMode::ForcedGroups lets through.
bool IsGroupFamily(const QVariant& family)
{
    return HasFamilyLabel(family, GroupFamilyText);
}

// An empty value counts as 0, so a line without a quantity is handled like one with quantity 0.
double NumberOf(const QVariant& value)
{
    return value.isValid() ? value.toDouble() : 0;
}

// Empty, 0, -1 and NoForcedPrice all count as no forced price when lines are chosen.
bool HasForcedPrice(const QVariant& forced)
{
    if (!forced.isValid())
        return false;
    const double price = forced.toDouble();
    return price != 0 && price != -1 && price != NoForcedPrice;
}

// Pads the number with zeros to six digits: error 3021 reads 003021.
QString ErrorText(const dao::Error& error)
{
    return Text(ErrorNumberText) + QStringLiteral("%1").arg(error.Number(), 6, 10, QLatin1Char('0')) +
           startup::Space + error.Description();
}

// The reading of one estimate database: its minute tasks in screen order, their lines
// turned into records of the lines table.
class EstimateReader {
public:
    // Keeps references to the database, the kind names and the warning flag, so all three must
    // outlive the reader. The flag belongs to the caller because a new reader is made for each
    // estimate.
    EstimateReader(const dao::Database& order, OrderMode mode, const KindTexts& kinds, QString source, bool& warned)
        : order_(order), insert_(InsertRecordStatement(LinesTable)), mode_(mode), kinds_(kinds), source_(std::move(source)),
          warned_(warned)
    {
        // Keeps the end of a long path, where the file name is, so that it fits the 255 characters
        // of TextLibelle: a path of 300 characters loses its first 46.
        if (source_.size() >= 255)
            source_ = source_.right(254);
    }

    // Returns the number of lines appended from this estimate. It runs inside the transaction
    // opened by ReadPass and lets database errors through, for ReadPass to roll back.
    qint64 Read(const dao::Database& estimate, const std::function<void()>& atTask)
    {
        dao::Recordset tasks = estimate.OpenRecordset(
            QStringLiteral("SELECT WPRIndex, WPRIsAMinute, WPRInternalQuantity FROM WordProc "
                           "ORDER BY WPRPosOnScreen, WPRIndex"),
            {}, dao::dbOpenSnapshot);
        const QString lines = MinuteQuery();
        for (; !tasks.EOF_(); tasks.MoveNext()) {
            const QString key = tasks(0).Value().toString();
            // Ends the whole walk, not just this task: tasks that follow on screen are not read
            // either.
            if (key.startsWith(QLatin1String("FF")))
                break;
            if (tasks(1).Value().toInt() == 0)
                continue;
            const QVariant quantity = tasks(2).Value();
            dao::RowReader minute = estimate.ReadRows(lines, {key});
            if (!minute.Next() || minute.Value(LineNumberField).toInt() != 0)
                continue;
            if (atTask)
                atTask();
            if (!minute.Next() || minute.Value(LineNumberField).toInt() != 1)
                continue;
            do
                TakeLine(minute, quantity);
            while (minute.Next());
        }
        return appended_;
    }

private:
    // Decides what becomes of one line. Lines without a quantity are not stored: they either add a
    // text for a group line to come or, being of another kind, drop the texts gathered so far.
    void TakeLine(const dao::RowReader& line, const QVariant& taskQuantity)
    {
        const QVariant family = line.Value(FamillyField);
        if (NumberOf(line.Value(QuantityField)) == 0) {
            if (HasFamilyLabel(family, GroupTextFamilyText)) {
                const QString text = line.Text(DescriptionField);
                // Once the list is full the newest text replaces the last one: of 13 texts in a
                // row, the first 10 and the 13th are kept.
                if (collected_.size() < CollectedTextCount)
                    collected_.push_back(text);
                else
                    collected_.back() = text;
            } else {
                collected_.clear();
            }
            return;
        }
        const QVariant forced = line.Value(ForcedSellingPrice);
        // AllLines takes each line that has a quantity. The other two modes need a forced price,
        // and ForcedGroups needs the group family as well.
        const bool taken = mode_ == OrderMode::AllLines ||
                           (HasForcedPrice(forced) && (mode_ == OrderMode::AllForced || IsGroupFamily(family)));
        if (taken)
            Append(line, taskQuantity);
        // Cleared even if the line was not taken, so that texts reach only the line that comes
        // directly after them.
        collected_.clear();
    }

    // Makes one record and inserts it. The order of the steps matters: blanks are filled before
    // the texts are joined, and amounts are multiplied before those of an unpriced line are
    // emptied.
    void Append(const dao::RowReader& line, const QVariant& taskQuantity)
    {
        QVariantList r(OrderFieldCount);
        // The query and the record share their first 29 positions, so the values are copied
        // straight across; the other five fields are filled below.
        for (int field = 0; field < MinuteFieldsRead; ++field)
            r[field] = line.Value(field);
        const QVariant forced = line.Value(ForcedSellingPrice);
        const double forcedPrice = NumberOf(forced);
        // A forced value of -1 gives a selling unit price of 0, while an empty value or 0 falls
        // back on the calculated price.
        if (forcedPrice == -1)
            r[PriceSellPerUnitField] = 0.0;
        else if (forcedPrice != 0)
            r[PriceSellPerUnitField] = forced;
        else
            r[PriceSellPerUnitField] = line.Value(CalculatedSellingPrice);

        // The five fields that can be keys of a sort order. A blank one gets a readable text,
        // under which such lines are then sorted and grouped together.
        for (const auto& [field, blank] : {std::pair{DescriptionField, BlankReferenceText},
                                           {ReferenceField, BlankReferenceText},
                                           {SupplierField, BlankSupplierText},
                                           {UserDefinedFieldField, BlankSupplierText},
                                           {FamillyField, BlankReferenceText}}) {
            if (r[field].toString().trimmed().isEmpty())
                r[field] = Text(blank);
        }
        // The collected texts go before the line's own description: "Pipes" and "Copper" before
        // "Lot 1" give "Pipes Copper Lot 1". A result of 255 characters or more is cut to 254 to
        // fit the field.
        if (IsGroupFamily(r[FamillyField])) {
            QString joined;
            for (const QString& text : collected_)
                joined += startup::Space + text.trimmed();
            joined = (joined + startup::Space + r[DescriptionField].toString().trimmed()).trimmed();
            r[DescriptionField] = joined.size() >= 255 ? joined.left(254) : joined;
            collected_.clear();
        }
        // The minute holds amounts for one unit of the task: 12.5 in a task of quantity 4 is
        // stored as 50.
        for (const int field : SummedFields)
            Multiply(r[field], taskQuantity);
        // This comes after the multiplication, because Multiply treats an empty value as a failure
        // and would warn about a line that is merely unpriced.
        if (discounts::IsNoPriceMarker(NumberOf(r[PricePerUnitField]))) {
            // An unpriced line has no amount of supply: no sum counts it.
            for (const int field : {TotalSupplyField, TotalCostField, LineSellingPriceField, PriceSellPerUnitField})
                r[field] = QVariant();
        }
        // Records which estimate the line came from, as lines of several files share one table.
        r[TextLibelleField] = source_;
        r[SupplyKindTextsField] = KindAt(kinds_.supply, r[SupplyKindField]);
        r[DoubleTextsField] = KindAt(kinds_.currency, r[LocalDoubleField]);
        r[TimeKindTextsField] = KindAt(kinds_.labour, r[TimeKindField]);
        // The record goes in as the parameter list, so its 34 values must stand in the order of
        // the statement's names.
        order_.Execute(insert_, r);
        ++appended_;
    }

    // Changes the value in place. If either side is empty or the product is not finite, the value
    // stays as it was and the build goes on, with one warning.
    void Multiply(QVariant& value, const QVariant& taskQuantity)
    {
        const double product = value.toDouble() * taskQuantity.toDouble();
        if (!value.isValid() || !taskQuantity.isValid() || !std::isfinite(product)) {
            if (!warned_)
                ui::MsgBox(Text(MultiplicationFailedText) + QLatin1Char('\r') + Text(MultiplicationKeptText),
                           ui::vbExclamation);
            warned_ = true;
            return;
        }
        value = product;
    }

    // The number must lie between 0 and KindCount - 1; others give an empty text. An empty number
    // reads as 0 and so gets the first name.
    static QString KindAt(const std::array<QString, startup::KindCount>& names, const QVariant& number)
    {
        const int n = number.toInt();
        return n >= 0 && n < startup::KindCount ? KindText(names[std::size_t(n)]) : QString();
    }

    const dao::Database& order_;
    // Made once per reader, as the statement is the same for each line.
    const QString insert_;
    OrderMode mode_;
    const KindTexts& kinds_;
    QString source_;
    // Descriptions of the text lines met since the last line of another kind, at most
    // CollectedTextCount of them. It outlives a single call of TakeLine, which is how texts reach
    // a later line.
    std::vector<QString> collected_;
    bool& warned_; // the failed multiplication told once per build
    qint64 appended_ = 0;
};

} // namespace

// A word that is neither of the two known ones, an empty one included, means AllLines. The
// comparison is case-sensitive.
OrderMode OrderModeOf(const QString& word)
{
    if (word == AllForcedWord)
        return OrderMode::AllForced;
    if (word == ForcedGroupsWord)
        return OrderMode::ForcedGroups;
    return OrderMode::AllLines;
}

// The number is not checked: it must be from 0 to OrderFieldCount - 1.
QString OrderFieldName(int field)
{
    return QLatin1String(OrderFieldSpecs[field].name);
}

// One mark per field, in the order of the field numbers, so a whole record can be passed as the
// parameters. The table name goes into the text as it is; it cannot be a parameter in SQL.
QString InsertRecordStatement(const QString& table)
{
    QStringList names, marks;
    for (int field = 0; field < OrderFieldCount; ++field) {
        names << OrderFieldName(field);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u','));
}

// The entry is not checked against SortOrderCount. The reference is to a constant table and stays
// valid for the whole run.
const SortOrder& SortOrderAt(int entry)
{
    return SortOrders[entry];
}

// The lines table gets no index here: EnsureSortIndex adds each when it is needed, which spares
// the mass insert the upkeep of eight. Group tables are indexed at once on their first key, under
// names such as IndexFirstGroupSupplier.
void CreateOrderingDatabase(const QString& path)
{
    dao::Database db = dao::DBEngine::CreateDatabase(path, dao::dbLangGeneral, dao::dbVersion30);
    db.TableDefs().Append(OrderTableDef(db, LinesTable));
    for (const SortOrder& order : SortOrders) {
        const QString name = QLatin1String(order.groupTable);
        dao::TableDef groups = OrderTableDef(db, name);
        db.TableDefs().Append(groups);
        AppendIndex(groups, QStringLiteral("Index") + name, {order.first});
    }
    db.Close();
}

// Can be called repeatedly: an index already there is left alone. It has to run before ReadOrdered
// asks for the index of this entry.
void EnsureSortIndex(const dao::Database& db, int entry)
{
    const SortOrder& order = SortOrders[entry];
    const dao::TableDef lines = db.TableDefs()[LinesTable];
    const dao::IndexCollection indexes = lines.Indexes();
    for (int i = 0; i < indexes.Count(); ++i)
        if (indexes[i].Name() == QLatin1String(order.index))
            return;
    AppendIndex(lines, QLatin1String(order.index), {order.first, order.second});
}

// Without a valid active slot in use, all names stay empty, and the kind texts of the lines with
// them.
KindTexts ActiveKindTexts()
{
    KindTexts kinds;
    const startup::Globals& g = startup::G();
    const int slot = g.CurrentQuotationID;
    const auto& e = g.Estimates;
    if (slot < 0 || slot >= e.slotCount() || !e.EstimateSlotInUse[std::size_t(slot)])
        return kinds;
    const auto at = std::size_t(slot);
    for (std::size_t n = 0; n < std::size_t(startup::KindCount); ++n) {
        kinds.supply[n] = e.SupplyKindNames[at][n];
        kinds.currency[n] = e.CurrencyCodes[at][n];
        kinds.labour[n] = e.HoursRateNames[at][n];
    }
    return kinds;
}

// Drops a prefix that ends in a bracket, together with the one character after it, and keeps at
// most 50 characters: "[2] Cable" gives "Cable". A name without a bracket is only trimmed.
QString KindText(const QString& name)
{
    const qsizetype bracket = name.indexOf(QLatin1Char(']'));
    return (bracket < 0 ? name : name.mid(bracket + 2).left(50)).trimmed();
}

OrderingBuild::OrderingBuild(const QString& workFolder, OrderMode mode, KindTexts kinds, BuildProgress progress)
    : folder_(workFolder), mode_(mode), kinds_(std::move(kinds)), progress_(std::move(progress))
{
}

// The names are simply joined, so the work folder must end with a separator.
QString OrderingBuild::DatabasePath() const
{
    return folder_ + OrderingDatabaseName;
}

// Either progress callback may be left unset.
void OrderingBuild::Show(const std::function<void(const QString&)>& to, const QString& text) const
{
    if (to)
        to(text);
}

// Starts from nothing each time: an earlier database at this path is deleted first. The three
// steps run in order, and the first that fails stops the rest; each ends in Stopped, whatever has
// been counted.
BuildOutcome OrderingBuild::Run(const QStringList& files)
{
    appended_ = 0;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    dao::DeleteWithSidecars(DatabasePath());
    Show(progress_.detail, Text(CreatingText));
    bool done = false;
    try {
        CreateOrderingDatabase(DatabasePath());
        Show(progress_.detail, Text(CreatedText));
        done = PrepareSources(files) && CheckPass() && ReadPass();
    } catch (const dao::Error& error) {
        ui::MsgBox(Text(BuildFailedText) + QStringLiteral("\r\r") + Text(WhileReadingText) + startup::Space +
                       Text(BuildFailedEndText) + QStringLiteral("\r\r") + ErrorText(error),
                   ui::vbCritical);
    }
    // Reached after success and after a database error alike, so the unpacked copies do not pile
    // up in the work folder.
    DeleteCopies();
    Show(progress_.detail, Text(EndedText));
    ui::SetMousePointer(ui::MousePointer::Default);
    if (!done)
        return BuildOutcome::Stopped;
    // NothingFound means that all files were read but no line passed the filter; the database
    // exists and its lines table is empty.
    return appended_ == 0 ? BuildOutcome::NothingFound : BuildOutcome::Built;
}

// Each archive unpacked into a sub-folder of its own, so that two archives of one name
// give two copies.
bool OrderingBuild::PrepareSources(const QStringList& files)
{
    sources_.clear();
    Show(progress_.stage, Text(CheckingText));
    for (const QString& file : files) {
        // `file` is the name shown to the user and stored with the lines; `read` is what gets
        // opened. The two differ only for an archive.
        Source source{file, file};
        if (file.endsWith(QLatin1String(".DVZ"), Qt::CaseInsensitive)) {
            // The number is the file's place in the list, counted from 0: an archive in third
            // place is unpacked into copy2/.
            const QString copyFolder = folder_ + QStringLiteral("copy%1/").arg(sources_.size());
            QDir().mkpath(copyFolder);
            source.read = copyFolder + QFileInfo(file).completeBaseName() + QStringLiteral(".DEV");
            // A result that is not empty is taken as a failure and stops the build.
            if (!estimatefile::UnpackEstimateCopy(file, source.read).isEmpty())
                return false;
        }
        sources_.push_back(source);
    }
    return true;
}

// Goes through all files before ReadPass opens the first, so an unreadable estimate or a refusal
// by the user stops the build before any line is read.
bool OrderingBuild::CheckPass()
{
    bool pricesAccepted = false;
    for (const Source& source : sources_) {
        Show(progress_.detail, source.file);
        dao::Error failure(0, {});
        bool wrongPrices = false;
        const int error = dao::ErrorNumberOf(
            [&] {
                dao::Database estimate = startup::G().TheWorkspace.OpenDatabase(source.read, true, true);
                dao::Recordset option = estimate.OpenRecordset(
                    QStringLiteral("SELECT OptionValue FROM OptionsTable WHERE OptionLabel = ?"),
                    {QStringLiteral("GPVIsWrong")}, dao::dbOpenSnapshot);
                // Error 3021 is DAO's "no current record". Raising it here makes an estimate
                // without this option end in the same message as one that cannot be opened.
                if (option.EOF_())
                    dao::Fail(3021);
                wrongPrices = option(0).Value().toDouble() != 0;
                option.Close();
                estimate.Close();
            },
            &failure);
        if (error != 0) {
            ui::MsgBox(Text(EstimateText) + startup::Space + source.file + startup::Space + Text(CannotOpenText) +
                           QStringLiteral("\r\r") + ErrorText(failure),
                       ui::vbCritical);
            return false;
        }
        // The question is put once per build: after a yes, later files with the same mark pass
        // without asking. The default button is No, so pressing Enter stops the build.
        if (wrongPrices && !pricesAccepted) {
            const QString breaks = QStringLiteral("\r\n\r\n");
            const int answer = ui::MsgBox(Text(EstimateText) + startup::Space + source.file + startup::Space +
                                              Text(WrongPricesText) + breaks + Text(WrongPricesAdviceText) + breaks +
                                              Text(WrongPricesQuestionText),
                                          ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion,
                                          Text(WrongPricesTitleText));
            if (answer != ui::vbYes)
                return false;
            pricesAccepted = true;
        }
    }
    return true;
}

// Reads all files in one transaction, so the lines table receives either the lines of each file or
// none.
bool OrderingBuild::ReadPass()
{
    // A workspace of its own keeps the transaction to the ordering database; the estimates are
    // opened through TheWorkspace.
    dao::Workspace space = dao::DBEngine::CreateWorkspace(QStringLiteral("Ordering"));
    dao::Database order = space.OpenDatabase(DatabasePath(), true);
    Show(progress_.stage, Text(ReadingText));
    // Declared outside the loop so that the warning shows once for the build, not once per file.
    bool multiplicationWarned = false;
    space.BeginTrans();
    for (const Source& source : sources_) {
        Show(progress_.detail, source.file);
        dao::Database estimate;
        dao::Error failure(0, {});
        if (dao::ErrorNumberOf([&] { estimate = startup::G().TheWorkspace.OpenDatabase(source.read, true, true); },
                               &failure) != 0) {
            ui::MsgBox(Text(EstimateText) + startup::Space + source.file + startup::Space + Text(CannotOpenText) +
                           QStringLiteral("\r\r") + ErrorText(failure),
                       ui::vbCritical);
            // Also undoes the lines of the files read before this one.
            space.Rollback();
            return false;
        }
        EstimateReader reader(order, mode_, kinds_, source.file, multiplicationWarned);
        try {
            // The sum grows file by file and is not taken back on a rollback; Run does not look at
            // it once a pass has failed.
            appended_ += reader.Read(estimate, [&] { Show(progress_.detail, source.file); });
        } catch (const dao::Error& error) {
            // An error while closing is swallowed here, so the rollback still runs and the message
            // tells the error that stopped the reading.
            dao::ErrorNumberOf([&] { estimate.Close(); });
            space.Rollback();
            ui::MsgBox(Text(BuildFailedText) + QStringLiteral("\r\r") + Text(WhileReadingText) + startup::Space +
                           source.file + Text(BuildFailedEndText) + QStringLiteral("\r\r") + ErrorText(error),
                       ui::vbCritical);
            return false;
        }
        estimate.Close();
    }
    space.CommitTrans();
    // The index of the first sort order is built once, over the finished table, after the commit.
    // The other orders get theirs when EnsureSortIndex is called for them.
    EnsureSortIndex(order, 0);
    order.Close();
    return true;
}

// A source whose two paths are the same is the user's own file and must not be touched. The copy
// goes first, since rmdir removes only an empty folder.
void OrderingBuild::DeleteCopies()
{
    for (const Source& source : sources_) {
        if (source.read != source.file) {
            dao::DeleteWithSidecars(source.read);
            QDir().rmdir(QFileInfo(source.read).absolutePath());
        }
    }
}

} // namespace ordering
