// The ordering database: every minute line to order of one or several estimate files,
// its quantity and amounts scaled to the quantity of its task, in the table
// ReindexTable of a temporary database, with one table per sort order for its groups.
#pragma once

#include "startup/WindowSlots.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace dao {
class Database;
}

namespace ordering {

inline const QString OrderingDatabaseName = QStringLiteral("TRINDEX.TMP");
inline const QString LinesTable = QStringLiteral("ReindexTable");

// The lines a run orders: every line with a quantity, the lines with a forced selling
// price, or the group lines with a forced selling price.
enum class OrderMode { AllLines, AllForced, ForcedGroups };
inline const QString AllForcedWord = QStringLiteral("ALL-FORCED");
inline const QString ForcedGroupsWord = QStringLiteral("FORCED-GROUPS");
// The mode of a selection word; any other word orders every line.
OrderMode OrderModeOf(const QString& word);

// The fields of every table, in order; the first 29 are those of a minute line.
inline constexpr int OrderFieldCount = 34;
enum OrderField {
    TaskIndexField,
    LineNumberField,
    DescriptionField,
    UnitField,
    QuantityField,
    PricePerUnitField,
    LocalDoubleField,
    SupplyKindField,
    PriceOffField,
    CoeffOnPriceField,
    TotalSupplyField,
    TimePerUnitField,
    TimeUnitField,
    TimeKindField,
    CoeffOnTimeField,
    TotalTimeField,
    TotalAmountForTimeField,
    TotalCostField,
    SupplierField,
    ReferenceField,
    FamillyField,
    UserDefinedFieldField,
    ArticleDateField,
    AlterDateField,
    DatabaseSourceField,
    FreeFieldField,
    KSPForSupplyField,
    KSPForTimeField,
    LineSellingPriceField,
    TextLibelleField,
    SupplyKindTextsField,
    DoubleTextsField,
    TimeKindTextsField,
    PriceSellPerUnitField,
};
QString OrderFieldName(int field);
// The statement that appends a record of all the fields, bound in order, to `table`.
QString InsertRecordStatement(const QString& table);
// The fields a group sums, and those of them that are prices.
inline constexpr std::array<int, 6> SummedFields = {QuantityField,  TotalSupplyField,        TotalTimeField,
                                                    TotalAmountForTimeField, TotalCostField, LineSellingPriceField};

// One of the eight sort orders: its index on the lines, the fields of its two keys and
// its own group table.
struct SortOrder {
    const char* index;
    OrderField first;
    OrderField second;
    const char* groupTable;
};
inline constexpr int SortOrderCount = 8;
const SortOrder& SortOrderAt(int entry);

// Makes the ordering database at `path` (which must not exist): the lines table, and one
// group table per sort order with its index. Failures are thrown (dao::Error).
void CreateOrderingDatabase(const QString& path);
// Makes the index of sort order `entry` on the lines table unless it is there: an index is
// made once the lines are in, when its order is first needed (the build makes the first).
void EnsureSortIndex(const dao::Database& db, int entry);

// The names of the supply kinds, currencies and labour kinds the lines are given.
struct KindTexts {
    std::array<QString, startup::KindCount> supply, currency, labour;
};
// Those of the active estimate; empty with none open.
KindTexts ActiveKindTexts();
// A kind name as a line stores it: after "] " when it has a bracketed code, at most 50
// characters, trimmed.
QString KindText(const QString& name);

// What a build shows while it runs: the stage and the detail.
struct BuildProgress {
    std::function<void(const QString&)> stage;
    std::function<void(const QString&)> detail;
};

enum class BuildOutcome { Built, NothingFound, Stopped };

// The build over the chosen files, in a private folder of the window that owns it. The
// database is workFolder + OrderingDatabaseName; archives are unpacked into the same
// folder, one sub-folder each, and deleted when the build ends. The estimate files are
// only read. Messages are shown as the build meets them.
class OrderingBuild {
public:
    OrderingBuild(const QString& workFolder, OrderMode mode, KindTexts kinds, BuildProgress progress = {});
    BuildOutcome Run(const QStringList& files);
    QString DatabasePath() const;
    qint64 LinesAppended() const { return appended_; }

private:
    struct Source {
        QString file; // the user's file
        QString read; // the database read: the file, or the unpacked copy of an archive
    };
    bool PrepareSources(const QStringList& files);
    bool CheckPass();
    bool ReadPass();
    void DeleteCopies();
    void Show(const std::function<void(const QString&)>& to, const QString& text) const;

    QString folder_;
    OrderMode mode_;
    KindTexts kinds_;
    BuildProgress progress_;
    std::vector<Source> sources_;
    qint64 appended_ = 0;
};

} // namespace ordering
