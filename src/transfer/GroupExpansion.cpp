/*
 * Expands a stored group into transfer records and hands them to an estimate, or runs through the
 * same steps as a test that writes problems to a log. Run reads the group, lets a calculation
 * workbook replace its rows, nests the sub-groups in, puts the lines of the group's name first and
 * then looks up each row's article. The records go to the transfer file, which the target inserts
 * and which is deleted afterwards. One Expansion object carries the state of one run, and its
 * steps depend on their order: the workbook must be loaded before the rows are nested and counted,
 * and the finder must exist while rows are written. A step that fails sets the failed flag of the
 * result, and Run returns early.
 */
#include "transfer/GroupExpansion.h"

#include "platform/dao/Dao.h"
#include "platform/dao/Types.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/ArticleTransfer.h"
#include "transfer/GroupArticleLookup.h"
#include "transfer/GroupCalculation.h"
#include "transfer/GroupRows.h"
#include "transfer/GroupRunBases.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cmath>
#include <memory>

namespace transfer {

using startup::Text;

namespace {

constexpr int GroupNameSize = 250;
constexpr int GroupNameLines = 10;
constexpr int GroupReferenceSize = 20;
constexpr int RowQuantityDecimals = 7;
constexpr int GroupQuantityDecimals = 3;
constexpr int HighestLevel = 9;
constexpr double OverflowPrice = 9999999999.99;
constexpr char NoLabourSuffix[] = "{{[]}}";

// The C locale keeps the decimal sign a point whatever the user's language: 2.5 is written as
// "2.500000".
QString PerUnitText(double value)
{
    return QLocale::c().toString(value, 'f', 6);
}

QString LevelItem(int level)
{
    return Text(8178) + QLatin1Char(':') + QString::number(level);
}

// ENV_CONTRACT_ID of the estimate's variables: upper case, without its quotes.
QString ContractId(const GroupEstimateContext& context)
{
    QString id;
    // The loop does not stop at a match, so the last variable of that name decides. A value "ab12"
    // in quotes gives AB12; without the variable the result is empty, which turns the contract
    // filter off.
    for (const auto& [name, value] : context.variables)
        if (name.trimmed().toUpper() == QLatin1String("ENV_CONTRACT_ID")) {
            id = value.trimmed().toUpper();
            if (id.startsWith(QLatin1Char('"')))
                id[0] = u' ';
            if (id.endsWith(QLatin1Char('"')))
                id[id.size() - 1] = u' ';
            id = id.trimmed();
        }
    return id;
}

// A row tagged "{...}" in its file name is kept only for the estimate's contract.
bool ExcludedByContract(const QString& file, const QString& contract)
{
    if (contract.isEmpty())
        return false;
    // The closing brace is sought from two places after the opening one, so a tag needs at least
    // one character between them. For the contract AB12 a file tagged "{ab12}" stays and one
    // tagged "{CD34}" is left out. The braces belong to the comparison, otherwise contract AB
    // would also accept "{AB12}".
    const qsizetype open = file.indexOf(QLatin1Char('{'));
    if (open < 0 || file.indexOf(QLatin1Char('}'), open + 2) < 0)
        return false;
    return !file.toUpper().contains(QLatin1Char('{') + contract + QLatin1Char('}'));
}

// The group's name in lines of at most 250 characters, cut at a blank.
QStringList GroupNameLinesOf(const QString& name)
{
    QStringList lines;
    QString rest = name.trimmed();
    while (rest.size() > GroupNameSize && lines.size() < GroupNameLines - 1) {
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), GroupNameSize - 1);
        // A last blank before position 124 would leave a very short line, so the text is then cut
        // after 124 characters, even inside a word. A blank at position 240 gives a line of 240
        // characters.
        if (cut < 124)
            cut = 123;
        lines << rest.left(cut + 1).trimmed();
        rest = rest.mid(cut + 1, 2 * GroupNameSize).trimmed();
    }
    // Added even for an empty name, so the list has at least one line and the caller may use the
    // first and last record without a test. As the tenth line it takes the first 250 characters of
    // what remains.
    lines << rest.left(GroupNameSize);
    return lines;
}

// One run of the expansion, used once and then dropped. It keeps a reference to the caller's run
// description, which must live as long as the object.
class Expansion {
public:
    Expansion(const GroupExpansionRun& run, GroupInsertTarget* target) : run_(run), target_(target) {}
    GroupExpansionResult Run();

private:
    void Problem(const GroupRow& row, int text);
    void Report(const QString& text);
    bool LoadCalculation(std::vector<GroupRow>& rows);
    bool CountRows(const std::vector<GroupRow>& rows);
    void CorrectRowFromArticle(const GroupRow& row);
    void FinishCalculation();
    void Stop(int message, int title, int logText, const QString& extra = {});
    bool Ask(const QString& question);
    bool WriteRow(std::vector<TransferArticle>& records, const GroupRow& row, const QString& contract);
    TransferArticle GroupRecord(const QString& line, bool last, double quantity) const;
    TransferArticle RowRecord(const GroupRow& row, const QString& quantity, double perUnit, int level);

    const GroupExpansionRun& run_;
    GroupInsertTarget* target_;
    // Filled only when the caller brings no bases of its own; bases_ then points into it, so both
    // live as long as the run.
    std::optional<GroupRunBases> ownBases_;
    GroupRunBases* bases_ = nullptr;
    GroupEstimateContext context_;
    GroupExpansionResult result_;
    StoredGroup group_;
    QString name_;
    QString unit_;
    double quantity_ = 1;
    std::optional<GroupArticleFinder> finder_;
    std::unique_ptr<sheet::Workbook> book_; // a calculation group's workbook
    GroupCalcLabels labels_;
    bool everyRow_ = false;                // rows of quantity 0 go in too
    std::optional<TransferArticle> found_; // the article of the row last looked up
    // Set by RowRecord when the lookup asks to end the run; WriteRow turns it into a message or
    // log line and a failure.
    bool runEnds_ = false;
    bool levelWarned_ = false;
    double now_ = 0;
};

// Writes "description / reference : text" to the check log. In an insertion it does nothing, so
// there the lookup's problems reach only the progress display.
void Expansion::Problem(const GroupRow& row, int text)
{
    if (!run_.testOnly || !run_.checkLog)
        return;
    *run_.checkLog << row.description << QStringLiteral(" / ") << row.reference << QStringLiteral(" : ") << Text(text)
                   << QLatin1Char('\n');
    result_.problemsLogged = true;
}

// An insertion shows the text in a message box, a test writes it to the log instead; a test
// without a log drops it.
void Expansion::Report(const QString& text)
{
    if (!run_.testOnly) {
        ui::MsgBox(text, ui::vbCritical);
        return;
    }
    if (run_.checkLog) {
        *run_.checkLog << text << QLatin1Char('\n');
        result_.problemsLogged = true;
    }
}

// A calculation group's rows come from its workbook evaluated for the inserted quantity.
bool Expansion::LoadCalculation(std::vector<GroupRow>& rows)
{
    const auto& load = G().LoadGroupCalc;
    // Without a loader a calculation group keeps its stored rows, and since book_ stays null the
    // later steps treat it as a plain group.
    if (!group_.calculation || !load)
        return true;
    book_ = std::make_unique<sheet::Workbook>();
    QString error;
    bool loaded = false;
    // An error raised by the loader leaves loaded false; its number is reported when the loader
    // gave no text.
    const int number = dao::ErrorNumberOf([&] {
        loaded = load(bases_->GroupBase(run_.group.basePath), run_.group.basePath, run_.group.groupKey, *book_, error);
    });
    if (!loaded) {
        Report(error.isEmpty() ? QString::number(number) : error);
        result_.failed = true;
        return false;
    }
    // Quantity and parameters must be in the workbook before its rows are read below, because they
    // can change the results. A test reads the workbook as it was loaded.
    if (!run_.testOnly) {
        SetGroupQuantity(*book_, quantity_);
        ApplyImportedParameters(*book_, run_.parameters);
    }
    CalcRowsRead read = ReadCalcRows(*book_, group_.rows);
    if (read.badRow != 0) {
        Report(Text(3932) + QLatin1Char(' ') + QString::number(read.badRow) + QLatin1Char(' ') + Text(4869));
        result_.failed = true;
        return false;
    }
    rows = std::move(read.rows);
    labels_ = ReadGroupCalcLabels(*book_);
    return true;
}

// Whether rows go in: a lone counted row without texts is none, and then the
// user may ask for every row. A calculation group counts its rows of a quantity
// other than 0 and its text rows; a plain group all of them.
bool Expansion::CountRows(const std::vector<GroupRow>& rows)
{
    // A test takes every row without asking, rows of quantity 0 in a calculation group included.
    if (run_.testOnly) {
        everyRow_ = true;
        return true;
    }
    int counted = 0;
    const GroupRow* last = nullptr;
    for (const GroupRow& row : rows)
        if (!book_ || row.textRow || row.quantity != 0) {
            ++counted;
            last = book_ || !last ? &row : last;
        }
    // The pointer is read only when exactly one row was counted, so it is set and is that very
    // row.
    if (counted == 1 && last->description.trimmed().isEmpty() && last->reference.trimmed().isEmpty() &&
        last->family.trimmed().isEmpty() && last->supplier.trimmed().isEmpty() && last->userField.trimmed().isEmpty())
        counted = 0;
    if (counted > 0)
        return true;
    const bool calc = book_ != nullptr;
    // No is the default button. No and Cancel both end the run as failed, while Yes lets the rows
    // of quantity 0 through in WriteRow.
    if (ui::MsgBox(Text(calc ? 4008 : 3930) + QStringLiteral("\n\n") + Text(calc ? 6114 : 6115),
                   ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2, Text(5240)) == ui::vbYes) {
        everyRow_ = true;
        return true;
    }
    result_.failed = true;
    return false;
}

// In a check that corrects, a row found by reference takes its article's texts.
void Expansion::CorrectRowFromArticle(const GroupRow& row)
{
    // Relies on found_ and the finder still describing this row, so it must be called right after
    // RowRecord. A row without a stored order cannot be addressed in the group base and is passed
    // over.
    if (!run_.correctRows || !run_.testOnly || !found_ || row.storedOrder <= 0 || !finder_->FoundByReferenceOrCode())
        return;
    const TransferArticle& a = *found_;
    if (a.reference.trimmed().isEmpty() || row.reference.trimmed().isEmpty())
        return;
    const auto same = [](const QString& x, const QString& y) { return x.trimmed() == y.trimmed(); };
    if (same(row.description, a.description) && same(row.family, a.family) && same(row.supplier, a.supplier) &&
        same(row.userField, a.userField))
        return;
    // Only collected here; Run saves the corrections together after the last row, and a run that
    // fails on a row saves none of them. The row's reference is not part of the correction.
    result_.corrections.push_back({row.storedOrder, a.description, a.family, a.supplier, a.userField});
}

// After the rows: the estimate's variables from the workbook, then the copies
// of the workbook and the document that go with the first line.
void Expansion::FinishCalculation()
{
    const GroupAttachmentRequest request{run_.options.groupDocument, run_.options.groupWorkbook && book_};
    if (!run_.testOnly) {
        // When the target reports that it wrote the variables, the quantity is set again before
        // the tags of the attachments are valued from the same workbook.
        if (book_ && target_ && target_->WriteGroupVariables(*book_))
            SetGroupQuantity(*book_, quantity_);
        const GroupTagValues values = [this](const QString& code, const QString& argument) {
            return GroupTagValue(code, argument, book_.get(), group_.rows);
        };
        // The error number is ignored on purpose of the flow: attachments that cannot be prepared
        // do not keep the rows from being inserted. The cleanup below runs in either case, and in
        // a test too.
        dao::ErrorNumberOf([&] {
            PrepareGroupAttachments(request, bases_->GroupBase(run_.group.basePath), run_.group.groupKey, book_.get(),
                                    values, [this](int text) {
                                        if (run_.progress)
                                            run_.progress->Step(text);
                                    });
        });
    }
    DeleteUnwantedAttachmentCopies(request);
}

// Ends the run for a failure in the nesting. A test logs the extra text, or the numbered one when
// there is none; an insertion shows the numbered message, and with message 0 shows nothing.
void Expansion::Stop(int message, int title, int logText, const QString& extra)
{
    result_.stopped = true;
    result_.failed = true;
    if (run_.testOnly) {
        if (run_.checkLog) {
            *run_.checkLog << (extra.isEmpty() ? Text(logText) : extra) << QLatin1Char('\n');
            result_.problemsLogged = true;
        }
        return;
    }
    if (message != 0)
        ui::MsgBox(Text(message), ui::vbCritical, Text(title));
}

bool Expansion::Ask(const QString& question)
{
    return ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion) == ui::vbYes;
}

// Builds one record per line of the group's name. Only the last one carries quantity, base,
// reference, unit and price; the earlier ones have 100 blanks in place of the head, so that their
// text starts where the layout expects a description.
TransferArticle Expansion::GroupRecord(const QString& line, bool last, double quantity) const
{
    TransferArticle a;
    const QString description = line.leftJustified(GroupNameSize, u' ');
    a.description = last ? GroupRecordHead(GroupQuantityText(quantity, GroupQuantityDecimals), run_.group.directory,
                                           startup::GetFileNamePart(run_.group.basePath), description)
                         : QString(100, u' ') + description;
    a.reference = last ? group_.reference.leftJustified(GroupReferenceSize, u' ', true) : QString();
    a.family = Text(last ? 4780 : 6314);
    a.userField = a.supplier = QString(20, u' ');
    a.unit = last ? unit_ : QString();
    a.baseDate = a.articleDate = now_;
    // The option to take forced prices from the articles outranks the group's selling price: with
    // both bits set the group line gets 0.
    const bool priceFromGroup = !run_.testOnly && (context_.newDataOptions & SellingPriceFromGroupBit) &&
                                !(context_.newDataOptions & ForcedPriceFromArticleBit);
    // Line 15 of the group layout: the group's selling price.
    a.quantity = last && priceFromGroup ? group_.sellingPrice : 0;
    return a;
}

// Builds the record of one row, from its article when the lookup finds one and from the row's own
// values otherwise. When the lookup is cancelled or ends the run, the record comes back
// incomplete, and WriteRow must test result_.failed and runEnds_ before keeping it.
TransferArticle Expansion::RowRecord(const GroupRow& row, const QString& quantity, double perUnit, int level)
{
    TransferArticle a;
    const QString perUnitItem = QStringLiteral("TheQtyPerUnit:") + PerUnitText(perUnit);
    const bool subGroup = row.file.trimmed().endsWith(QLatin1String(SubGroupFileTag), Qt::CaseInsensitive);
    const bool virtualRow = row.file.trimmed().compare(QLatin1String(VirtualRowFile), Qt::CaseInsensitive) == 0;
    QString file = row.file.trimmed();
    RowLookup lookup = RowLookup::NotFound;
    found_.reset();
    // Sub-group headings and virtual rows have no article, so they skip the lookup and take the
    // not-found path below.
    if (!subGroup && !virtualRow) {
        GroupRowArticle keys{row.description, row.reference, row.family, row.supplier,
                             row.userField,   row.directory, row.file};
        lookup = finder_->Find(keys, a, file);
        if (lookup == RowLookup::Cancelled) {
            result_.failed = true;
            return a;
        }
        if (lookup == RowLookup::RunEnds) {
            runEnds_ = true;
            return a;
        }
    }
    // Copied before the head and the labour suffix change the description, because the correction
    // compares and saves the article's own texts.
    if (lookup == RowLookup::Found)
        found_ = a;
    if (run_.progress && found_)
        run_.progress->Found(*found_);
    const QString description = startup::RemoveCarriageReturns(row.description);
    a.baseDate = a.articleDate = now_;
    if (lookup != RowLookup::Found) {
        // Written from the row's own values; only a sub-group keeps its base.
        a.description = subGroup ? GroupRecordHead(quantity, row.directory, file, description)
                                 : quantity.leftJustified(10, u' ') + QString(90, u' ') + description;
        a.reference = row.reference;
        a.family = row.heading ? Text(4780) : row.family;
        a.userField = row.userField;
        a.supplier = row.supplier;
        a.unit = row.heading ? row.headingUnit : QString();
        a.currency.clear();
        if (context_.overflowValue && !subGroup)
            a.unitPrice = OverflowPrice;
        QStringList extras;
        if (virtualRow && !run_.testOnly)
            extras = WriteVirtualRowLines(row, a);
        extras << perUnitItem << LevelItem(level);
        a.extras = extras.join(QLatin1Char(';'));
        return a;
    }
    QString quantityText = quantity;
    // A quantity supplied by the finder replaces the one computed from the group and is not
    // multiplied by the inserted quantity. It has to be settled before the record head is built
    // from it.
    if (const std::optional<double> sheet = finder_->SheetQuantity())
        quantityText = GroupQuantityText(*sheet, RowQuantityDecimals);
    a.description = GroupRecordHead(quantityText, row.directory, file, a.description);
    // A row without labour loses the article's time and is marked by the suffix; a row with its
    // own labour brings time and kind; otherwise the article's values stay.
    if (row.labour == GroupRow::Labour::None) {
        a.description += QLatin1String(NoLabourSuffix);
        a.workTime = 0;
        a.labourKind = 0;
    } else if (row.labour == GroupRow::Labour::Own) {
        a.workTime = row.ownTime;
        a.labourKind = row.ownKind;
    }
    // Line 15 of the group layout: the forced selling price by the estimate's options.
    const bool has = finder_->HasForcedPrice();
    // With the article option, a forced price of 12.5 gives 12.5 and a missing or zero one gives
    // -1. With only the group option the row gets -1, since the price then stands on the group
    // line. With neither, it gets the forced price or 0.
    if (context_.newDataOptions & ForcedPriceFromArticleBit)
        a.quantity = has && a.forcedPrice != 0 ? a.forcedPrice : -1;
    else if (context_.newDataOptions & SellingPriceFromGroupBit)
        a.quantity = -1;
    else
        a.quantity = has ? a.forcedPrice : 0;
    // Cleared only now, after the value has moved to the quantity field above.
    a.forcedPrice = 0;
    QStringList extras;
    const QString articleExtras = finder_->ArticleExtras();
    if (!articleExtras.isEmpty())
        extras << articleExtras;
    extras << perUnitItem;
    if (finder_->BaseLocked())
        extras << QStringLiteral("[LOCKEDART]");
    extras << LevelItem(level);
    a.extras = extras.join(QLatin1Char(';'));
    return a;
}

// Adds one row to the records. True also means a row left out by contract or quantity; false ends
// the run, with the failed flag set.
bool Expansion::WriteRow(std::vector<TransferArticle>& records, const GroupRow& row, const QString& contract)
{
    {
        int level = row.level;
        // Rows nested deeper than level 9 are kept at level 9, and the user is told once per run,
        // not once per row.
        if (level > HighestLevel) {
            if (!levelWarned_)
                ui::MsgBox(Text(8218), ui::vbExclamation, row.description + QStringLiteral(" / ") + row.reference);
            levelWarned_ = true;
            level = HighestLevel;
        }
        level = std::max(level, 0);
        if (ExcludedByContract(row.file, contract))
            return true;
        // A calculation group leaves out its rows of quantity 0 unless every row was asked for.
        if (book_ && !row.textRow && row.quantity == 0 && !everyRow_)
            return true;
        // A test gives each row the quantity 0, so the quantity text stays empty and the size
        // check below cannot fail.
        const bool textRow = run_.testOnly || row.textRow;
        const double q = textRow ? 0 : row.quantity;
        QString quantity;
        if (q != 0) {
            quantity = GroupQuantityText(q * quantity_, RowQuantityDecimals);
            // An empty text for a quantity other than 0 means that it could not be written, so the
            // run stops rather than insert the row without it.
            if (quantity.isEmpty()) {
                ui::MsgBox(Text(6591) + QLatin1Char(' ') + QLocale::c().toString(q * quantity_, 'f', 2) + Text(536) +
                               QStringLiteral("\n\n") + Text(550) + QLatin1Char(' ') + row.description +
                               QStringLiteral(" / ") + row.reference,
                           ui::vbCritical, Text(2479));
                result_.failed = true;
                return false;
            }
        }
        double perUnit = context_.structureShown ? row.perUnit : q;
        // A calculation group's own quantity divides its rows into quantities per unit.
        if (book_ && labels_.quantity != 0)
            perUnit = context_.structureShown ? q / labels_.quantity : q * quantity_ / labels_.quantity;
        TransferArticle record = RowRecord(row, quantity, perUnit, level);
        CorrectRowFromArticle(row);
        if (result_.failed)
            return false;
        if (runEnds_) {
            if (run_.testOnly) {
                Problem(row, 2856);
            } else {
                ui::MsgBox(Text(4122) + QLatin1Char(' ') + startup::G().DatabaseDirectories[9] +
                               QStringLiteral("\n\n") + Text(3260),
                           ui::vbCritical);
            }
            result_.failed = true;
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

GroupExpansionResult Expansion::Run()
{
    if (target_)
        context_ = target_->EstimateContext();
    now_ = dao::DateToSerial(QDateTime::currentDateTime());
    bases_ = run_.bases ? run_.bases : &ownBases_.emplace();
    const std::optional<StoredGroup> group = ReadStoredGroup(*bases_, run_.group.basePath, run_.group.groupKey);
    if (!group) {
        ui::MsgBox(Text(3487), ui::vbCritical, Text(2386));
        result_.failed = true;
        return result_;
    }
    group_ = *group;
    result_.groupName = group_.name;
    result_.groupReference = group_.reference;
    // A first row without a file name counts as a group without composition.
    if (group_.rows.empty() || group_.rows.front().file.trimmed().isEmpty()) {
        ui::MsgBox(Text(1143) + QLatin1Char(' ') + group_.name, ui::vbInformation, Text(5239));
        result_.failed = true;
        return result_;
    }
    const QString view = context_.viewLetter;
    if (!run_.testOnly && view != QLatin1String("M") && view != QLatin1String("B") && view != QLatin1String("A")) {
        result_.failed = true;
        return result_;
    }
    quantity_ = run_.testOnly ? 0 : run_.quantity;
    startup::Globals& g = startup::G();
    // A quantity of exactly 1 gives way to the value entered in the dialog: 5 there inserts 5, and
    // 0 means no entry and leaves 1. An intended 0 therefore needs the marker. A quantity of 3
    // passed by the caller stays 3.
    if (!run_.testOnly && quantity_ == 1 && g.DialogValue11 != 0)
        quantity_ = g.DialogValue11 == NoQuantityMarker ? 0 : g.DialogValue11;
    // At most 8, so that the group's direct rows, one level lower, still fit within level 9.
    const int level = context_.structureShown ? std::clamp(context_.currentLevel, 1, 8) : 1;

    // The sub-groups nested in, their quantities multiplied along the way.
    std::vector<GroupRow> rows = group_.rows;
    if (!LoadCalculation(rows))
        return result_;
    // The quantity per unit is taken before the nesting multiplies quantities, and the path starts
    // with this group, against which a group inside itself can be found.
    for (GroupRow& row : rows) {
        row.level = level + 1;
        row.perUnit = row.quantity;
        row.path = {group_.identity};
    }
    SubGroupOptions nesting{context_.subGroupHeadings, context_.structureShown, run_.testOnly, run_.progress};
    const SubGroupFailure failure = ExpandSubGroups(rows, nesting, *bases_);
    if (failure.kind != SubGroupFailure::None) {
        if (failure.kind == SubGroupFailure::InsideItself)
            Stop(7204, 2440, 7145);
        else if (failure.kind == SubGroupFailure::TooManyRows)
            Stop(7144, 7145, 7145);
        else
            Stop(0, 0, 0, failure.text);
        return result_;
    }

    name_ = labels_.name.isEmpty() ? group_.name.trimmed().left(GroupNameSize) : labels_.name;
    unit_ = labels_.unit.isEmpty() ? group_.unit.trimmed() : labels_.unit;
    // Labels kept from a replaced line outrank those of the workbook and the stored group; a blank
    // text or a quantity of 0 leaves the earlier value.
    if (const ReplacedLineLabels* kept = run_.keepLabels) {
        if (!kept->description.trimmed().isEmpty())
            name_ = kept->description.trimmed().left(GroupNameSize);
        if (!kept->unit.trimmed().isEmpty())
            unit_ = kept->unit.trimmed();
        if (kept->quantity != 0)
            quantity_ = kept->quantity;
    }
    if (!CountRows(rows))
        return result_;

    std::vector<TransferArticle> records;
    if (!(context_.envirWord & GroupHeaderCheckBit)) {
        const QStringList lines = GroupNameLinesOf(name_);
        const double shown = labels_.quantity != 0 ? labels_.quantity : quantity_;
        for (qsizetype i = 0; i < lines.size(); ++i)
            records.push_back(GroupRecord(lines[i], i == lines.size() - 1, shown));
        const double perUnit =
            context_.replacedQuantityPerUnit != 0 && run_.replaceCurrent ? context_.replacedQuantityPerUnit : quantity_;
        // The level goes on the first name line, while the quantity stands on the last; with a
        // one-line name both are the same record.
        records.front().extras = level < 2
                                     ? LevelItem(level)
                                     : QStringLiteral("TheQtyPerUnit:") + QLocale::c().toString(perUnit, 'f', 12) +
                                           QLatin1Char(';') + LevelItem(level);
    }
    const std::size_t groupRecords = records.size();
    // Each row's problems go to the log under the row's label.
    const GroupRow* current = nullptr;
    // The problem callback reads the local pointer to the current row by reference, so it names
    // whichever row the loop has reached and logs nothing before the first.
    finder_.emplace(
        bases_->Articles(), run_.options, run_.testOnly, context_.databaseLanguage,
        [this, &current](int text) {
            if (run_.progress)
                run_.progress->Problem(LookupStatusText(text));
            if (current)
                Problem(*current, text);
        },
        [this](const QString& q) { return Ask(q); });
    // Empty in a test, so rows tagged for any contract are checked.
    const QString contract = run_.testOnly ? QString() : ContractId(context_);
    bool ok = true;
    for (const GroupRow& row : rows) {
        current = &row;
        if (run_.progress)
            run_.progress->Row(row, int(records.size() - groupRecords), int(rows.size()));
        if (!WriteRow(records, row, contract)) {
            ok = false;
            break;
        }
    }
    // The finder is a member but its callback refers to a local variable of this method, so it
    // must be released before the method returns, also after a failed row.
    finder_.reset();
    if (!ok)
        return result_;
    if (!result_.corrections.empty())
        SaveRowCorrections(run_.group.basePath, run_.group.groupKey, result_.corrections, bases_);
    FinishCalculation();
    if (records.size() == groupRecords)
        records.clear(); // every row excluded: no group record either
    // Counted before the insertion and in a test as well, so a caller must look at the failed flag
    // too.
    result_.recordsWritten = int(records.size());
    if (run_.testOnly || !target_)
        return result_;
    const QString file = TransferFilePath();
    if (!WriteTransferFile(file, records, TransferLayout::Group)) {
        result_.failed = true;
        return result_;
    }
    // Done only after the transfer file was written, so a failed write leaves no blank line in the
    // estimate.
    if (run_.blankLineBefore && !run_.replaceCurrent)
        target_->InsertBlankLineAtCursor();
    MinuteInsertRequest request;
    request.file = file;
    request.baseLabel = BaseLabel(run_.group.basePath, run_.group.directory);
    request.replaceCurrent = run_.replaceCurrent;
    request.groupInserting = true;
    request.doNotGrayFirstRow = context_.structureShown && context_.currentLineIsGroup;
    g.DialogParam9.clear();
    g.DialogParam10.clear();
    if (!target_->InsertTransferFile(request))
        result_.failed = true;
    QFile::remove(file);
    return result_;
}

} // namespace

bool ParseGroupQuantity(const QString& text, double& value)
{
    QString number = text;
    number.remove(QLatin1Char(' '));
    number.remove(QChar(0x00A0));
    number.remove(QChar(0x202F));
    number.remove(QLatin1Char('\''));
    if (number.isEmpty()) {
        value = 0;
        return true;
    }
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    if (point < 0) {
        const qsizetype comma = number.indexOf(QLatin1Char(','));
        if (comma >= 0)
            number[comma] = u'.';
    }
    bool ok = false;
    value = QLocale::c().toDouble(number, &ok);
    return ok && std::isfinite(value);
}

// The target may be null: the run then works with a default context and ends before the transfer
// file is written.
GroupExpansionResult ExpandTheGroup(const GroupExpansionRun& run, GroupInsertTarget* target)
{
    return Expansion(run, target).Run();
}

} // namespace transfer
