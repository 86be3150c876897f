/*
 * Builds estimate archives from task tables held in code: a priced sample, a model without article
 * prices and a large generated sample. WriteEstimateArchive is their common path: it creates a
 * database beside the archive, writes rates, firm and tasks, closes it, prices it in an estimate
 * window if asked, and packs it. WriteTasks drives WriteTask, which calls WriteMinute for tasks
 * with lines and stores the cost it returns. Sample lines are looked up by reference in the
 * article list of SampleArticleBase.cpp. Lines name their rate and supply kind by number, so those
 * numbers must match Rates and Kinds.
 */
#include "mainwindow/SampleEstimates.h"

#include "database/DirectoryFiles.h"
#include "database/EstimateDatabase.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskStructure.h"
#include "estimatewindow/Poste.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateOptions.h"
#include "exchange/word/LetterTemplate.h"
#include "mainwindow/SampleArticleBase.h"
#include "options/OptionMap.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace mainwindow {

namespace {

// `line` is the row number in HoursRates and also the value a Line carries in timeKind.
struct Rate {
    int line;
    const char* name;
    double value; // per hour
};

// `line` is the row number in SupplyKind and matches the kinds given to FamilyWriter in
// SampleArticleBase.cpp.
struct Kind {
    int line;
    const char* name;
};

// One supply or labour entry, for one unit of its task. ArticleLine fills it by position, so the
// members and its initialisers must keep the same order.
struct Line {
    QString description;
    QString unit;
    double quantity;
    double price;
    double discount; // percent
    int supplyKind;  // 0: a labour line only
    double hours;    // per unit
    int timeKind;
    QString supplier;
    QString reference;
    QString family;
    QString source; // the article base, "01 - " and its file name
};

// `key` places the task in the tree: 16 characters, two per level, filled with zeros.
// 0102010000000000 is the first task of chapter 02 under the root 01, and its label is 2.1.
struct Task {
    const char* key;
    const char* label;
    const char* description;
    const char* unit;
    double quantity;
    std::vector<Line> lines; // none: a chapter
};

// `quantity` of the article `reference` of the sample base, as a transfer writes it.
Line ArticleLine(const char* reference, double quantity)
{
    const SampleArticle* article = FindSampleArticle(QString::fromLatin1(reference));
    // A missing reference is a mistake in the task tables, so it throws. This is no dao::Error,
    // and it passes out of WriteShippedEstimate to its caller.
    if (!article)
        throw std::logic_error(std::string("no sample article ") + reference);
    return {article->description,
            article->unit,
            quantity,
            article->price,
            article->discount,
            article->supplyKind,
            article->hours,
            article->timeKind,
            article->supplier,
            article->reference,
            article->family,
            database::TwoDigits(1) + QStringLiteral(" - ") + SampleArticleBaseName()};
}

// A line of no article: its supply kind and fitting time, no price.
Line FreeLine(const char* description, const char* unit, double quantity, int supplyKind, double hours, int timeKind)
{
    // The empty braces set price and discount to zero, so such a line costs its labour alone: 1.5
    // hours of kind 2 give 1.5 * 51 = 76.50.
    Line line{};
    line.description = QString::fromUtf8(description);
    line.unit = QString::fromUtf8(unit);
    line.quantity = quantity;
    line.supplyKind = supplyKind;
    line.hours = hours;
    line.timeKind = timeKind;
    return line;
}

const std::vector<Rate> Rates = {{1, "Électricien", 42.0}, {2, "Chef d'équipe", 51.0}};
const std::vector<Kind> Kinds = {{1, "Câbles et conduits"},
                                 {2, "Appareillage"},
                                 {3, "Tableaux et protections"},
                                 {4, "Éclairage"},
                                 {5, "Chauffage et ventilation"}};

const std::vector<Task>& SampleTasks()
{
    // Built at the first call, through lookups in the article list. Line quantities are for one
    // unit of the task: 12 m of cable in task 2.1, whose quantity is 8, make 96 m.
    static const std::vector<Task> tasks = {
        {"0100000000000000", "", "Installation électrique - maison individuelle", "", 1, {}},
        {"0101000000000000", "1", "Tableau de répartition", "", 1, {}},
        {"0101010000000000",
         "1.1",
         "Tableau 3 rangées équipé",
         "u",
         1,
         {ArticleLine("COF-339", 1), ArticleLine("ID-40A-30", 2), ArticleLine("DJ-16C", 8),
          ArticleLine("DJ-20C", 4), FreeLine("Mise en service et repérage", "u", 1, 0, 1.5, 2)}},
        {"0102000000000000", "2", "Éclairage", "", 1, {}},
        {"0102010000000000",
         "2.1",
         "Point lumineux simple allumage",
         "u",
         8,
         {ArticleLine("R2V-3G15", 12), ArticleLine("ICTA-20", 10), ArticleLine("INT-SA", 1),
          ArticleLine("DCL-67", 1)}},
        {"0102020000000000",
         "2.2",
         "Hublot LED extérieur",
         "u",
         2,
         {ArticleLine("HUB-12", 1), ArticleLine("R2V-3G15", 8)}},
        {"0103000000000000", "3", "Prises de courant", "", 1, {}},
        {"0103010000000000",
         "3.1",
         "Prise 2P+T 16 A encastrée",
         "u",
         12,
         {ArticleLine("R2V-3G25", 10), ArticleLine("PC-16", 1), ArticleLine("BE-67", 1)}},
        {"0103020000000000",
         "3.2",
         "Circuit spécialisé cuisson 32 A",
         "u",
         1,
         {ArticleLine("R2V-3G6", 15), ArticleLine("SC-32", 1)}},
    };
    return tasks;
}

const std::vector<Task>& ModelTasks()
{
    // Free lines have no price, yet their hours still cost: task 1.1 comes to 0.8 * 42 + 1.5 * 51
    // = 110.10.
    static const std::vector<Task> tasks = {
        {"0100000000000000", "", "Installation électrique", "", 1, {}},
        {"0101000000000000", "1", "Tableau de répartition", "", 1, {}},
        {"0101010000000000",
         "1.1",
         "Tableau équipé",
         "u",
         1,
         {FreeLine("Coffret de répartition", "u", 1, 3, 0.8, 1),
          FreeLine("Mise en service et repérage", "u", 1, 0, 1.5, 2)}},
        {"0102000000000000", "2", "Éclairage", "", 1, {}},
        {"0102010000000000",
         "2.1",
         "Point lumineux",
         "u",
         1,
         {FreeLine("Câble 3G1,5", "m", 12, 1, 0.02, 1), FreeLine("Interrupteur", "u", 1, 2, 0.25, 1)}},
        {"0103000000000000", "3", "Prises de courant", "", 1, {}},
        {"0103010000000000",
         "3.1",
         "Prise 2P+T 16 A",
         "u",
         1,
         {FreeLine("Câble 3G2,5", "m", 10, 1, 0.02, 1), FreeLine("Prise 2P+T 16 A", "u", 1, 2, 0.3, 1)}},
    };
    return tasks;
}

// An unknown kind gives 0, so its labour costs nothing and no error is raised.
double RateOf(int kind)
{
    for (const Rate& rate : Rates)
        if (rate.line == kind)
            return rate.value;
    return 0;
}

void WriteReferenceRows(const dao::Database& db)
{
    // These updates fill rows the new database must already contain. A line number without a row
    // would change nothing and raise no error.
    for (const Rate& rate : Rates)
        db.Execute(QStringLiteral("UPDATE HoursRates SET HoursRatesDescription = ?, HoursRatesValue = ?, "
                                  "HoursRatesUnit = 'h', HoursRatesMoney = 1, UnitPerHour = 1, "
                                  "HoursRatesInBasisDouble = ? WHERE LineNumberHoursRates = ?"),
                   {QString::fromUtf8(rate.name), rate.value, rate.value, rate.line});
    for (const Kind& kind : Kinds)
        db.Execute(QStringLiteral("UPDATE SupplyKind SET SupplyKindDescription = ? WHERE LineNumberSupplyKind = ?"),
                   {QString::fromUtf8(kind.name), kind.line});
}

// The bordereau ends with the VAT and the total with VAT, as the options dialog ticks them.
void ShowVatRows(const dao::Database& db)
{
    db.Execute(QStringLiteral("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) "
                              "VALUES ('TVA_Euro_String', ?)"),
               {options::MakeVatString({.vatShown = true}, QString())});
}

// The firm's block of the quotation letter, as estimate variables: the sample's firm is
// made up; the model's, which new estimates take, says what to fill in.
using FirmValues = std::array<const char*, word::FirmVariableCount>;
// The order matters: WriteFirmVariables pairs value i with the text numbered FirstFirmVariableText
// + i. An entry left out would be a null pointer.
const FirmValues SampleFirm = {"Électricité Exemple SARL", "12, rue des Artisans", "69003 Lyon",
                               "04 00 00 00 00",           "contact@exemple.fr",   "000 000 000 00000"};
const FirmValues ModelFirm = {"[Nom de l'entreprise]", "[Adresse]",  "[Code postal et ville]",
                              "[Téléphone]",           "[Courriel]", "[N° SIRET]"};

void WriteFirmVariables(const dao::Database& db, const FirmValues& values)
{
    // Each variable takes two rows, its name and its content, numbered with two digits from 00:
    // NameENV00 and ValueENV00.
    for (int i = 0; i < word::FirmVariableCount; ++i)
        db.Execute(QStringLiteral("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES "
                                  "(?, ?), (?, ?)"),
                   {QStringLiteral("NameENV%1").arg(i, 2, 10, QLatin1Char('0')),
                    startup::Text(word::FirstFirmVariableText + i),
                    QStringLiteral("ValueENV%1").arg(i, 2, 10, QLatin1Char('0')),
                    QString::fromUtf8(values[size_t(i)])});
}

// The minute lines of a task (its header line 0 first) under `key`; the task's cost per unit.
double WriteMinute(const dao::Database& db, const Task& task, const QString& key, const QString& label)
{
    // The header line holds the task's label as its description. Its Familly is empty here and is
    // set by WriteEstimateArchive once the tasks are written.
    db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, Supplier, "
                              "Reference, Familly, UserDefinedField, DatabaseSource, FreeField, "
                              "IndexForWholeMinute) VALUES (?, 0, ?, '', '', '', '', '', '', '', '', 0)"),
               {key, label});
    double cost = 0;
    int number = 0;
    for (const Line& line : task.lines) {
        // Twelve metres of R2V-3G15: 12 * 0.62 * 0.75 = 5.58 of supply, 12 * 0.02 = 0.24 hours,
        // 0.24 * 42 = 10.08 of labour, 15.66 in total. Nothing is rounded.
        const double supply = line.quantity * line.price * (1 - line.discount / 100);
        const double hours = line.quantity * line.hours;
        const double labour = hours * RateOf(line.timeKind);
        cost += supply + labour;
        // Both coefficients are fixed at 1, so the stored totals equal the amounts computed above.
        // The bound values must keep the order of the question marks. Line numbers start at 1,
        // after the header.
        db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, "
                                  "PricePerUnit, SupplyKind, PriceOff, CoeffOnPrice, TotalSupply, TimePerUnit, "
                                  "TimeUnit, TimeKind, CoeffOnTime, TotalTime, TotalAmountForTime, TotalCost, "
                                  "Supplier, Reference, Familly, UserDefinedField, DatabaseSource, FreeField, "
                                  "KSPForSupply, KSPForTime, IndexForWholeMinute) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, 'h', ?, 1, ?, ?, ?, ?, ?, ?, '', ?, "
                                  "'', 1, 1, 0)"),
                   {key, ++number, line.description, line.unit, line.quantity, line.price, line.supplyKind,
                    line.discount, supply, line.hours, line.timeKind, hours, labour, supply + labour, line.supplier,
                    line.reference, line.family, line.source});
    }
    return cost;
}

// Writes `task` under `key` and `label` at `position` through `records` (on "MasterIndex").
void WriteTask(const dao::Database& db, dao::Recordset& records, const Task& task, const QString& key,
               const QString& label, int position)
{
    // A task with lines has a minute. A chapter has none and gets a cost of 0, not the sum of its
    // children.
    const bool leaf = !task.lines.empty();
    const double cost = leaf ? WriteMinute(db, task, key, label) : 0;
    records.AddNew();
    records("WPRIndex").setValue(key);
    records("WPRPosOnScreen").setValue(position);
    records("WPRLabel").setValue(label);
    records("WPRUnit").setValue(QString::fromUtf8(task.unit));
    records("WPRQuantity").setValue(task.quantity);
    records("WPRPRDataFromMinute").setValue(cost);
    // Task 2.1 costs 48.23 a unit, so its 8 units store 385.84.
    records("WPRTotalPrice").setValue(cost * task.quantity);
    // The database engine stores true as -1.
    records("WPRIsAMinute").setValue(leaf ? -1 : 0);
    records("WPRThirdLines").setValue(QString());
    records("WPRWholeMinuteIndex").setValue(0);
    // Not forced: the forced values empty, as the task sheet keeps them.
    for (const char* forced : {"WPRForcedCoeff", "WPRForcedPricePerUnit", "WPRForcedTotalPrice"})
        records(QLatin1String(forced)).setValue(QVariant());
    tasks::StoreRowFormatString(records, tasks::OneRowFormatString(QString::fromUtf8(task.description)));
    records.Update();
    // After Update the new record is not the current one, so it is found again by key and position
    // before its description is written through `records`.
    records.Seek(u"=", {key, position});
    tasks::WriteTaskDescription(records, db, QString::fromUtf8(task.description));
}

// The tasks of a new estimate: `tasks` as they are, or, when `count` is above 0,
// `count` tasks in tree order made of them: under the first, lots of 50 chapters
// of 19 tasks, each a copy of the second task (a chapter) or of one of the tasks
// with minute lines.
void WriteTasks(const dao::Database& db, const std::vector<Task>& tasks, int count)
{
    db.Execute(QStringLiteral("DELETE FROM WordProc"));
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    dao::Recordset records = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    // The Seek in WriteTask needs this index to be set first.
    records.setIndex(QStringLiteral("MasterIndex"));
    int position = 0;
    if (count <= 0) {
        for (const Task& task : tasks) {
            WriteTask(db, records, task, QString::fromLatin1(task.key), QString::fromUtf8(task.label), position);
            ++position;
        }
        records.Close();
        return;
    }
    // Pointers into `tasks`, which outlives this call. A positive count needs at least two tasks,
    // one of them with lines, for tasks[1] and the modulo below.
    std::vector<const Task*> leaves;
    for (const Task& task : tasks)
        if (!task.lines.empty())
            leaves.push_back(&task);
    // The root's 01, then the pairs, filled with zeros and cut to 16 characters: lot 1, chapter 2
    // gives 0101020000000000, and no pairs give the root's key.
    auto key = [](const QString& pairs) {
        return (QStringLiteral("01") + pairs + QStringLiteral("0").repeated(16)).left(16);
    };
    // Two capital hexadecimal digits, so chapter 50 is 32 and text order equals number order. They
    // reach 255 lots of 1001 tasks each, which with the root covers a count of up to 255256.
    auto pair = [](int n) { return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper(); };
    auto add = [&](const Task& task, const QString& pairs, const QString& label) {
        WriteTask(db, records, task, key(pairs), label, position);
        ++position;
    };
    add(tasks[0], {}, {});
    // With a count of 25, the root, lot 1, chapter 1.1 and its 19 tasks make 22, then come chapter
    // 1.2 and two tasks. Each loop tests the count, so the tree can stop inside a chapter.
    for (int lot = 1; position < count; ++lot) {
        add(tasks[1], pair(lot), QString::number(lot));
        for (int chapter = 1; chapter <= 50 && position < count; ++chapter) {
            const QString label = QStringLiteral("%1.%2").arg(lot).arg(chapter);
            add(tasks[1], pair(lot) + pair(chapter), label);
            // Takes the leaves in turn. With the sample's five, task 1 uses index 1 and task 5
            // wraps to index 0.
            for (int task = 1; task <= 19 && position < count; ++task)
                add(*leaves[size_t(task) % leaves.size()], pair(lot) + pair(chapter) + pair(task),
                    label + QStringLiteral(".%1").arg(task));
        }
    }
    records.Close();
}

// What the sample's environment states: a selling price of 1.25 times the cost
// price, whose coefficient and margin (20 % of the selling price) follow from it.
const QString SampleSellingPrice = QStringLiteral("H7*1.25");

// The global calculation run on the estimate database `path` in an estimate
// window of its own, as the Calculate command runs it, then saved there. False
// when the estimate could not be opened, priced or saved.
bool PriceWithGlobalCalculation(const QString& path)
{
    startup::Globals& g = startup::G();
    auto& e = g.Estimates;
    // Kept so it can be restored, as the new window becomes the current estimate while it
    // calculates.
    const int current = g.CurrentQuotationID;
    const int slot = startup::AllocateEstimateSlot();
    const auto s = std::size_t(slot);
    auto* window = new estimatewindow::Poste;
    window->Files = estimatefile::EstimateFiles(path, estimatefile::EstimateKind::Database);
    // Files, window and current number are registered under the slot before LoadEstimateOptions,
    // which is given that slot number.
    estimatefile::PublishSlotFiles(slot, window->Files);
    e.EstimateWindows[s] = window;
    e.EstimateSlotInUse[s] = true;
    g.CurrentQuotationID = slot;
    // LoadEstimateOptions returns true on failure, hence the negation. A failure skips the
    // calculation but still reaches the release of the slot.
    bool priced = !estimatefile::LoadEstimateOptions(window->Options, slot,
                                                     static_cast<options::OptionsWindow&>(*window).OptionsLink());
    if (priced) {
        window->show();
        window->EmulateFormLoading();
        sheet::Sheet& summary =
            (*window).Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::SummarySheet);
        summary.setFormula(7, 3, SampleSellingPrice);
        CommandsOf<bordereau::PricingCommands>(window).MnuCalcItem_Click(
            qint16(bordereau::CalcCommand::GlobalSum));
        // The save runs only if the calculation left GlobalPVIsWrong false, so a wrong result is
        // not saved.
        priced = !window->GlobalPVIsWrong && window->Find<estimatefile::SharingWindow>()->SaveByFileCommand();
    }
    window->Quitting = true;
    startup::ReleaseEstimateSlot(slot);
    // The former number is restored only if it is still below the slot count after the release.
    if (current < e.slotCount())
        g.CurrentQuotationID = current;
    return priced;
}

bool WriteEstimateArchive(const QString& archivePath, const std::vector<Task>& tasks, int count, bool priced,
                          bool vatRows)
{
    const QFileInfo info(archivePath);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // The working database shares the archive's folder and base name, because the packer names the
    // archive after it. completeBaseName drops the last suffix alone, so other dots in the name
    // stay.
    const QString database = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".DEV");
    QFile::remove(database);
    QFile::remove(archivePath);
    QFile::remove(estimatefile::SiblingPath(database, QStringLiteral(".DVZ")));
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    bool inTransaction = false;
    try {
        database::CreateEstimateDatabase(database, true, false, false);
        dao::Database db = workspace.OpenDatabase(database, true);
        // These rows are written before the transaction. If one fails, inTransaction is still
        // false and the handler just deletes the file.
        WriteReferenceRows(db);
        WriteFirmVariables(db, priced ? SampleFirm : ModelFirm);
        if (vatRows)
            ShowVatRows(db);
        workspace.BeginTrans();
        inTransaction = true;
        WriteTasks(db, tasks, count);
        // Lines 0 carry the mark the estimate window gives them (their description's
        // first 20 characters), so that the first open has no minute to repair.
        db.Execute(QStringLiteral("UPDATE Minute SET Familly = %1 WHERE LineNumber = 0").arg(tasks::LineZeroMark()));
        workspace.CommitTrans();
        inTransaction = false;
        // Closed before pricing and packing, which both reach the file by its path.
        db.Close();
    } catch (const dao::Error&) {
        if (inTransaction)
            workspace.Rollback();
        QFile::remove(database);
        return false;
    }
    // Pricing works on the finished file and saves back into it. A failure ends here, so an
    // unpriced sample is not packed.
    if (priced && !PriceWithGlobalCalculation(database)) {
        QFile::remove(database);
        return false;
    }
    // The packer writes the archive beside the database, under its name.
    if (!estimatefile::PackOrUnpackEstimate(database, QString(), QString()).isEmpty())
        return false;
    const QString packed = estimatefile::SiblingPath(database, QStringLiteral(".DVZ"));
    if (packed == info.absoluteFilePath())
        return true;
    QFile::remove(info.absoluteFilePath());
    return QFile::rename(packed, info.absoluteFilePath());
}

} // namespace

QString ShippedEstimateName(ShippedEstimate kind)
{
    return kind == ShippedEstimate::Sample ? QStringLiteral("Exemple - Installation électrique.dvz")
                                           : QStringLiteral("Modèle - Installation électrique.dvz");
}

bool WriteShippedEstimate(ShippedEstimate kind, const QString& archivePath)
{
    // The sample opens priced; the model has no prices to calculate and shows
    // the VAT rows of a quotation.
    const bool sample = kind == ShippedEstimate::Sample;
    // The 0 keeps the task list as written. `sample` turns on pricing and the made-up firm, and
    // its opposite the VAT rows.
    return WriteEstimateArchive(archivePath, sample ? SampleTasks() : ModelTasks(), 0, sample, !sample);
}

bool WriteLargeSample(const QString& archivePath, int taskCount)
{
    // Left unpriced, it keeps the costs from WriteMinute and takes the model's firm texts.
    return WriteEstimateArchive(archivePath, SampleTasks(), taskCount, false, false);
}

} // namespace mainwindow
