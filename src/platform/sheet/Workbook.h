// A workbook: its sheets, defined names, palette, formats, calculation and files.
// Everything here works without a display; views follow the change signals.
#pragma once

#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Dependents.h"
#include "platform/sheet/Names.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Sheet.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace sheet {

enum class FileFormat { Vts = 12, Xlsx = 11, Csv = 100 };

class Evaluator;

class Workbook : public QObject {
    Q_OBJECT
public:
    explicit Workbook(QObject* parent = nullptr);
    ~Workbook() override;

    // Sheets (numbered from 1). A new workbook has one sheet, "Sheet1".
    int sheetCount() const { return int(sheets_.size()); }
    Sheet& sheet(int number); // Error(ErrBadSheet)
    const Sheet& sheet(int number) const;
    Sheet* findSheet(QStringView name) const;  // any case
    int sheetNumber(const Sheet* sheet) const; // 0 when not ours
    // Inserts `count` sheets before `position` (sheetCount() + 1 appends); names made when empty.
    Sheet& insertSheet(int position, const QString& name = {});
    void insertSheets(int position, int count);
    void deleteSheets(int position, int count = 1);    // Error(ErrLastSheet) when none would stay
    void renameSheet(int number, const QString& name); // formulas naming it follow
    void moveSheet(int from, int to);
    int currentSheet() const { return current_; }
    void setCurrentSheet(int number);
    Sheet& current() { return sheet(current_); }
    bool showTabs() const { return showTabs_; }
    void setShowTabs(bool on) { showTabs_ = on; }
    // Whether a sheet name is acceptable: 1..31 characters, none of : \ / ? * [ ].
    static bool IsValidSheetName(const QString& name);

    // Defined names. `scope` 0 is the workbook, else a sheet number.
    void defineName(const QString& name, const QString& definition, int scope = 0); // Error(ErrBadName)
    QString nameDefinition(const QString& name, int scope = 0) const;               // empty when undefined
    bool deleteName(const QString& name, int scope = 0);
    int nameCount() const { return int(names_.size()); }
    const DefinedName& nameAt(int index) const { return *names_.at(index); } // 0-based, in definition order
    const DefinedName* findName(const QString& upperName, const Sheet* sheet) const;

    // Palette entries 1..56 (0x00BBGGRR).
    Color paletteColor(int index) const;
    void setPaletteColor(int index, Color color);
    static const std::array<Color, 56>& DefaultPalette();

    // Calculation.
    bool autoRecalc() const { return autoRecalc_; }
    void setAutoRecalc(bool on);
    void recalc();    // formulas whose precedents changed since the last calculation, and volatile ones
    void recalcAll(); // every formula
    // Many cells written at once: in between, no dependency upkeep and no
    // calculation; the end builds the dependencies once and leaves every formula
    // due (calculated then when automatic).
    void beginBulkWrite();
    void endBulkWrite();
    // Whether a bulk write (or a file's load) runs: no change is noted meanwhile.
    bool bulkWriting() const { return bulk_ > 0; }
    bool iterationEnabled() const { return iteration_; }
    int maxIterations() const { return maxIterations_; }
    double maxChange() const { return maxChange_; }
    // Iterations are capped at MaxIterations, as the spreadsheet does.
    void setIteration(bool on, int maxIterations = 100, double maxChange = 0.001);
    static constexpr int MaxIterations = 32767;
    // A cell of the last circular reference met (sheet 0 when none).
    struct CircularRef {
        int sheet = 0;
        int row = 0;
        int col = 0;
    };
    CircularRef circularReference() const { return circular_; }
    // Formulas evaluated since the workbook was made (for measurements).
    quint64 evaluationCount() const { return evaluations_; }

    // Texts: separators and names used by displayed texts and typed entries.
    const FormatSettings& formatSettings() const { return settings_; }
    void setFormatSettings(const FormatSettings& settings);
    void setDecimalSeparator(QChar decimal) { setFormatSettings(FormatSettings::ForDecimalSeparator(decimal)); }

    FormatTable& formats() { return formats_; }
    const FormatTable& formats() const { return formats_; }

    // Whether views should repaint; switching it back on asks them to refresh everything.
    bool repaint() const { return repaint_; }
    void setRepaint(bool on);

    // Replacing the content (clear, copyFrom, takeOver, read) keeps the Sheet objects by
    // position: a Sheet& held across it stays valid unless its position is gone.

    // Empties the workbook: one empty sheet, default names, palette and settings.
    void clear();
    // Makes this workbook a copy of `other` (formulas keep their text).
    void copyFrom(const Workbook& other);
    // Takes over everything `other` holds, which is left with one empty sheet;
    // the repaint switch stays this workbook's. Views redraw everything.
    void takeOver(Workbook& other);

    // Files, done by the files library (platform/sheet/files, which a program reading or writing
    // workbooks links; the model depends on none of it). read() replaces the content; formats:
    // .VTS (ours), .xlsx, .csv, .xls (converted) by extension or by content. Errors: Error(ErrFileNotFound /
    // ErrFileUnreadable / ErrFileTooNew / ErrNoConverter).
    void read(const QString& path);
    // Writes the file (through a temporary file renamed over the old one); Csv: the current
    // sheet's texts as shown (WriteCsv for other choices).
    void write(const QString& path, FileFormat format = FileFormat::Vts); // Error(ErrFileUnwritable)
    // The path last read or written (empty for a new workbook).
    const QString& fileName() const { return fileName_; }

    // Internal to the engine: value of a cell during evaluation (brings a stale formula up to date).
    const Value& valueForEvaluation(Sheet* sheet, const Cell& cell);
    // Internal to the engine: whether the formula calculated now comes after every cell its references name (a full
    // pass in cell order, at the formula's own turn), so that those cells are read as they stand.
    bool referencesSettled() const { return referencesSettled_ && evalDepth_ == 0; }

Q_SIGNALS:
    // Values, formulas or formats of cells changed.
    void cellsChanged(int sheet, const sheet::Range& range);
    // Rows, columns, sizes or the sheet's structure changed: views redo their layout.
    void layoutChanged(int sheet);
    // View settings changed: grid, headers, zoom, frozen panes, top-left cell, protection.
    void viewChanged(int sheet);
    void selectionChanged(int sheet);
    void sheetsChanged();
    void currentSheetChanged(int sheet);
    void namesChanged();
    // Repaint switched back on, or a file was read: views redraw everything.
    void refreshNeeded();

private:
    friend class Sheet;
    friend class SheetEditor;
    friend class Evaluator;
    friend struct VtsAccess;

    // engine (Recalc.cpp)
    std::shared_ptr<const CompiledFormula> compile(const QString& body, Sheet* sheet, int row, int col);
    void formulaAdded(FormulaCell* f);
    void formulaRemoved(FormulaCell* f);
    void cellChanged(Sheet* sheet, int row, int col);
    // Cells (row, column) changed together: what depends on them is calculated in one pass.
    void cellChanged(Sheet* sheet, std::span<const std::pair<int, int>> cells);
    bool formulasReadCells() const { return !cellDeps_.empty() || !rangeDeps_.empty(); }
    void rebuildDependencies() { rebuildDependencies(cellLinkCount()); }
    // `links`: the cell links to the cells of each sheet, counted by the caller.
    void rebuildDependencies(const std::vector<size_t>& links);
    std::vector<size_t> cellLinkCount() const;
    // Adds the links the cell index takes for the formula's own references to `links`, under the
    // sheet each reads (by its number less one).
    void addCellLinks(const FormulaCell& f, std::vector<size_t>& links) const;
    // Compiles every name and the formulas without code; answers the formulas whose value may change
    // wherever their references point: positional codes, and texts that no longer compile.
    std::vector<FormulaCell*> recompileAll();
    void compileNames();
    // Compiles the formula's text where it sits (#NAME? and false when it no longer compiles).
    bool compileText(FormulaCell& f);
    void evaluateNow(FormulaCell* f);
    // Calculates the formulas of `seeds` and what depends on them; `all`: every formula (seeds unused).
    void runPass(std::vector<FormulaCell*>& seeds, bool all);
    bool hasFormulas() const;
    // A full pass in sheet, row and column order, without the walk (see cellOrder_).
    void runInCellOrder();
    void forgetOrder() { cellOrder_ = false; }
    void markDependents(std::vector<FormulaCell*>& out);
    // fn(sheet, range) for each reference of the formula, those reached through names too;
    // false when it may read others (ForEachSpan).
    template <class F> bool forEachPrecedent(const FormulaCell& f, F&& fn) const;
    template <class F>
    void forEachNamePrecedent(const CompiledFormula& code, const FormulaCell& f, Sheet* host, int depth, F& fn) const;
    // The formula's links in the dependency indexes: added, or taken out.
    void linkFormula(FormulaCell* f);
    void unlinkFormula(FormulaCell* f);
    void evaluate(FormulaCell* f, Cell* cell = nullptr); // cell: the formula's, when known
    // A formula of a full pass that reads one cell whose value is final (nullptr: an empty cell).
    void copyReference(FormulaCell* f, Cell* cell, const Cell* source);
    // The value calculated for a formula, written to its cell.
    void store(FormulaCell* f, Cell* cell, Value&& v);
    // Views are to be told that the cells of `range` changed.
    void noteChanged(Sheet* sheet, const Range& range);
    bool sumFromNumbers(FormulaCell& f, Value& out);
    void dropSums(FormulaCell* f);
    void notifyValues();
    // After cells moved and texts were rewritten. `reshaped`: when given, formulas whose code holds
    // kept it, and it lists every formula reading other cells than before or more or fewer (references
    // resized, deleted, or over cells that moved apart); with those recompileAll answers, users of names
    // and what depends on them, they are all that is calculated in automatic mode. Without it every
    // formula is compiled anew and calculated, as when a calculation is pending or iterates.
    void structureChanged(const std::vector<FormulaCell*>* reshaped = nullptr);
    // The same once the edit has kept the indexes up to date itself: `relinked`, unlinked before
    // the edit, are compiled (those without code) and linked again; `seeds` as `reshaped` above.
    void structureShifted(const std::vector<FormulaCell*>& relinked, std::vector<FormulaCell*> seeds);
    // Calculates `seeds`, the users of names and what depends on them, or every formula
    // (nullptr, or a calculation pending or iterating); in manual mode leaves it all pending.
    void calculateEdited(const std::vector<FormulaCell*>* seeds);

    void emitCells(Sheet* sheet, const Range& range);
    // Whether views are told of changed cells now (so that the changes are worth gathering).
    bool tellsViews() const { return repaint_ && !bulk_; }
    std::vector<std::unique_ptr<DefinedName>>::iterator nameEntry(const QString& name, const Sheet* scope);
    // Before names change: the formulas using names, their links taken out.
    std::vector<FormulaCell*> unlinkNameUsers();
    // After: the links of `users` made again with the names as they are now, and their values.
    void namesEdited(std::vector<FormulaCell*> users);
    void takeSettings(const Workbook& other);
    void addDependents(std::uint32_t sheetUid, int row, int col, std::vector<FormulaCell*>& list);
    // Takes over everything `other` holds (the file readers build aside, then hand over).
    void adopt(Workbook& other);
    // Empties the workbook down to empty sheets of these names, by position as adopt().
    void reset(const QStringList& sheetNames);
    // Keeps this workbook's first `count` sheets, removes the others, adds new ones up to `count`.
    void resizeSheets(size_t count);
    // Formulas and names moved in from `from[i]` now point at sheets_[i]; gives the
    // cell links to the cells of each sheet, counted on the way.
    std::vector<size_t> retargetSheets(const std::vector<std::unique_ptr<Sheet>>& from);
    std::uint32_t nextSheetUid() { return ++sheetUid_; }
    QString freshSheetName() const;

    std::vector<std::unique_ptr<Sheet>> sheets_;
    int current_ = 1;
    bool showTabs_ = true;
    std::vector<std::unique_ptr<DefinedName>> names_;
    std::array<Color, 56> palette_;
    FormatTable formats_;
    FormatSettings settings_;
    bool repaint_ = true;
    QString fileName_;
    std::uint32_t sheetUid_ = 0;

    // calculation
    bool autoRecalc_ = true;
    bool iteration_ = false;
    int maxIterations_ = 100;
    double maxChange_ = 0.001;
    CircularRef circular_;
    quint64 evaluations_ = 0;
    FormulaCache codeCache_;
    // dependents: formulas by the cell they refer to; large ranges separately
    CellDependents cellDeps_;
    RangeDependents rangeDeps_;
    std::vector<FormulaCell*> volatiles_;
    std::unordered_set<FormulaCell*> nameUsers_; // linked formulas whose code uses defined names
    // The range numbers of the formulas that keep them (keepsSums), between incremental passes;
    // an entry of a formula since freed is made anew for the next formula at its address.
    std::unordered_map<const FormulaCell*, RangeNumbers> sums_;
    std::vector<std::uint64_t> pendingChanges_; // changed cells not yet recalculated (manual mode)
    bool pendingAll_ = false;
    bool passActive_ = false;
    bool fullPass_ = false; // every formula is due until calculated, dirty or not
    bool keptSums_ = false; // an incremental pass without circular references: kept range numbers serve
    std::uint32_t passStamp_ = 0;
    // The walk of the last full pass met no circular reference and found every formula's
    // precedents calculated before its cell's turn in sheet, row and column order: the next
    // full pass takes that order. False once a formula is added, removed or rewritten.
    bool cellOrder_ = false;
    bool referencesSettled_ = false; // while a full pass runs in that order
    int evalDepth_ = 0;
    int bulk_ = 0; // > 0 while a file is loaded or a structure edit runs
    std::vector<std::pair<Sheet*, Range>> changedValues_;
};

} // namespace sheet
