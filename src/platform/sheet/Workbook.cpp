/*
 * Manages a workbook's sheets, defined names, palette and settings, and keeps formulas pointing at
 * the right sheets and names as these change. Deleting or renaming sheets rewrites formula and
 * name texts while the old sheets still resolve, then changes the list and calls
 * structureChanged(). Name edits unlink the formulas using names, change the name, then link and
 * recalculate them through namesEdited(). Whole contents are replaced with bulk_ raised, which
 * holds back dependency upkeep; copyFrom() and adopt() rebuild the dependencies at their end.
 * Signals come last, and not while repaint_ is off.
 */
#include "platform/sheet/Workbook.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <tuple>
#include <unordered_map>

namespace sheet {

namespace {

// Written as 0xRRGGBB, unlike the palette itself; DefaultPalette() swaps the bytes.
constexpr std::uint32_t kDefaultPaletteRgb[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

} // namespace

bool IsValidName(const QString& name)
{
    // The first character is a letter, an underscore or a backslash; digits and dots may follow
    // it, so "rate.2" passes and "2rate" does not.
    static const QRegularExpression re(QStringLiteral("^[\\p{L}_\\\\][\\p{L}\\p{N}_.\\\\]*$"));
    if (name.size() > 255 || !re.match(name).hasMatch())
        return false;
    // A text that reads as a cell range would be ambiguous in a formula, and so would the two
    // boolean words below.
    if (ParseRange(name))
        return false;
    return name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) != 0 &&
           name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
}

const std::array<Color, 56>& Workbook::DefaultPalette()
{
    static const std::array<Color, 56> palette = [] {
        std::array<Color, 56> p{};
        for (int i = 0; i < 56; ++i) {
            const std::uint32_t rgb = kDefaultPaletteRgb[i];
            // Red and blue change places and green stays: 0xFF9900 becomes 0x0099FF.
            p[size_t(i)] = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        }
        return p;
    }();
    return palette;
}

Workbook::Workbook(QObject* parent) : QObject(parent), palette_(DefaultPalette())
{
    sheets_.push_back(std::make_unique<Sheet>(*this, QStringLiteral("Sheet1")));
}

Workbook::~Workbook()
{
    ++bulk_; // no dependency upkeep while the cells go
    // Members are destroyed in reverse order of declaration, which would free sheets_ after the
    // dependency indexes. Clearing it here lets the cells go while the rest of the workbook still
    // stands.
    sheets_.clear();
}

Sheet& Workbook::sheet(int number)
{
    if (number < 1 || number > sheetCount())
        throw Error(ErrBadSheet, QStringLiteral("No sheet %1").arg(number));
    return *sheets_[size_t(number - 1)];
}

const Sheet& Workbook::sheet(int number) const
{
    // Shares the range check and the throw of the other overload; the cast is sound because that
    // one changes nothing.
    return const_cast<Workbook*>(this)->sheet(number);
}

Sheet* Workbook::findSheet(QStringView name) const
{
    for (const auto& s : sheets_) {
        // a name of another length matches in no case; the same text needs no case folding
        const QString& own = s->name();
        if (own.size() == name.size() && (own == name || own.compare(name, Qt::CaseInsensitive) == 0))
            return s.get();
    }
    return nullptr;
}

int Workbook::sheetNumber(const Sheet* sheet) const
{
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == sheet)
            return int(i) + 1;
    return 0;
}

bool Workbook::IsValidSheetName(const QString& name)
{
    // Trimming serves the test alone: a name of blanks is refused, but blanks around other
    // characters are kept. The length is counted in UTF-16 units.
    if (name.trimmed().isEmpty() || name.size() > 31)
        return false;
    for (QChar c : name)
        if (QStringView(u":\\/?*[]").contains(c))
            return false;
    // Quotes delimit sheet names in references, so one at either end is refused; one in the middle
    // is allowed.
    return !name.startsWith(QLatin1Char('\'')) && !name.endsWith(QLatin1Char('\''));
}

QString Workbook::freshSheetName() const
{
    // Counting from the number of sheets plus one usually hits a free name at once. With "Sheet1"
    // and "Sheet3" present it tries "Sheet3", finds it taken and answers "Sheet4".
    for (int n = sheetCount() + 1;; ++n) {
        const QString name = QStringLiteral("Sheet%1").arg(n);
        if (!findSheet(name))
            return name;
    }
}

Sheet& Workbook::insertSheet(int position, const QString& name0)
{
    if (position < 1 || position > sheetCount() + 1)
        throw Error(ErrBadSheet, QStringLiteral("Invalid sheet position %1").arg(position));
    // Name and position are checked before the list is touched, so a throw leaves the workbook as
    // it was.
    const QString name = name0.isEmpty() ? freshSheetName() : name0;
    if (!IsValidSheetName(name))
        throw Error(ErrBadSheet, QStringLiteral("Invalid sheet name \"%1\"").arg(name));
    if (findSheet(name))
        throw Error(ErrBadSheet, QStringLiteral("A sheet is already named \"%1\"").arg(name));
    auto it = sheets_.insert(sheets_.begin() + (position - 1), std::make_unique<Sheet>(*this, name));
    // Keeps the same sheet current: with sheet 2 current, an insertion at 2 pushes it to 3.
    if (current_ >= position && sheetCount() > 1)
        ++current_;
    // formulas naming this sheet before it existed now find it
    structureChanged();
    if (repaint_)
        Q_EMIT sheetsChanged();
    return **it;
}

void Workbook::insertSheets(int position, int count)
{
    // Each new sheet goes after the one before, so the made-up names run upwards from left to
    // right.
    for (int i = 0; i < count; ++i)
        insertSheet(position + i);
}

void Workbook::deleteSheets(int position, int count)
{
    if (count < 1 || position < 1 || position + count - 1 > sheetCount())
        throw Error(ErrBadSheet, QStringLiteral("Invalid sheets to delete"));
    if (count >= sheetCount())
        throw Error(ErrLastSheet, QStringLiteral("A workbook keeps at least one sheet"));
    // Gathered as pointers before anything is erased, since the edit below recognises a deleted
    // sheet by its address.
    std::vector<Sheet*> gone;
    for (int i = 0; i < count; ++i)
        gone.push_back(sheets_[size_t(position - 1 + i)].get());
    auto isGone = [&](const Sheet* s) { return std::find(gone.begin(), gone.end(), s) != gone.end(); };
    // references to the deleted sheets become #REF!
    auto edit = [&](const RefInfo& r) {
        RefEdit e;
        if (r.sheet && isGone(r.sheet))
            e.action = RefEdit::Action::Delete;
        return e;
    };
    // Must run before the sheets are erased, as the references have to resolve to them to be
    // recognised. Formulas on the deleted sheets are skipped: they go with their cells.
    for (const auto& s : sheets_) {
        if (isGone(s.get()))
            continue;
        for (auto& cells : s->rows_)
            for (Cell& cell : cells)
                if (cell.formula)
                    cell.formula = cell.formula->withText(RewriteFormula(cell.formula->text(), *this, edit));
    }
    // A name scoped to a deleted sheet goes too; its scope pointer would otherwise outlive the
    // sheet.
    names_.erase(
        std::remove_if(names_.begin(), names_.end(), [&](const auto& n) { return n->scope && isGone(n->scope); }),
        names_.end());
    for (auto& n : names_)
        n->definition = RewriteFormula(n->definition, *this, edit);
    // Freeing the cells does no dependency upkeep while this is raised; structureChanged() then
    // takes care of the links.
    ++bulk_;
    for (int i = 0; i < count; ++i)
        sheets_.erase(sheets_.begin() + (position - 1));
    --bulk_;
    // With sheets 2 and 3 of five deleted, current sheet 5 becomes 3, and current sheet 3 becomes
    // 2. With 4 and 5 deleted, the minimum turns current sheet 5 into 3, the last one left.
    if (current_ >= position + count)
        current_ -= count;
    else if (current_ >= position)
        current_ = std::min(position, sheetCount());
    structureChanged();
    if (repaint_) {
        Q_EMIT sheetsChanged();
        Q_EMIT currentSheetChanged(current_);
    }
}

void Workbook::renameSheet(int number, const QString& name)
{
    Sheet& s = sheet(number);
    if (!IsValidSheetName(name))
        throw Error(ErrBadSheet, QStringLiteral("Invalid sheet name \"%1\"").arg(name));
    // Finding the sheet itself is no clash, so a rename may change nothing but the case of
    // letters.
    if (Sheet* other = findSheet(name); other && other != &s)
        throw Error(ErrBadSheet, QStringLiteral("A sheet is already named \"%1\"").arg(name));
    const QString prefix = SheetPrefix(name);
    auto edit = [&](const RefInfo& r) {
        RefEdit e;
        if (r.sheet == &s) {
            e.action = RefEdit::Action::Change;
            // The rest of the reference is carried over, so that its prefix is all that changes.
            e.ref = r;
            e.ref.prefix = prefix;
        }
        return e;
    };
    // All new texts are worked out before the name changes: the old texts hold the old name, which
    // would find no sheet afterwards. The cell pointers stay good because no row is resized in
    // between.
    std::vector<std::pair<Cell*, QString>> texts;
    for (const auto& sh : sheets_)
        for (auto& cells : sh->rows_)
            for (Cell& cell : cells)
                if (cell.formula)
                    texts.emplace_back(&cell, RewriteFormula(cell.formula->text(), *this, edit));
    std::vector<QString> defs;
    for (auto& n : names_)
        defs.push_back(RewriteFormula(n->definition, *this, edit));
    s.name_ = name;
    for (auto& [cell, t] : texts)
        cell->formula = cell->formula->withText(t);
    for (size_t i = 0; i < names_.size(); ++i)
        names_[i]->definition = defs[i];
    structureChanged();
    if (repaint_)
        Q_EMIT sheetsChanged();
}

void Workbook::moveSheet(int from, int to)
{
    // These two calls are made for their range check alone: each throws on a bad number before
    // anything moves.
    sheet(from);
    sheet(to);
    auto moved = std::move(sheets_[size_t(from - 1)]);
    sheets_.erase(sheets_.begin() + (from - 1));
    // `to` is the final position whichever way the sheet goes, as it is counted after the removal.
    // Moving 2 to 4 in A B C D E gives A C D B E, and a current sheet 3 (C) becomes 2.
    sheets_.insert(sheets_.begin() + (to - 1), std::move(moved));
    if (current_ == from)
        current_ = to;
    else if (from < current_ && to >= current_)
        --current_;
    else if (from > current_ && to <= current_)
        ++current_;
    if (repaint_)
        Q_EMIT sheetsChanged();
}

void Workbook::setCurrentSheet(int number)
{
    sheet(number);
    current_ = number;
    if (repaint_)
        Q_EMIT currentSheetChanged(number);
}

// Names

const DefinedName* Workbook::findName(const QString& upperName, const Sheet* sheet) const
{
    // A workbook-wide match is only remembered: a name scoped to `sheet` wins over it and may come
    // later in the list. Without a sheet, only workbook-wide names can match.
    const DefinedName* global = nullptr;
    for (const auto& n : names_) {
        if (n->name.compare(upperName, Qt::CaseInsensitive) != 0)
            continue;
        if (n->scope == sheet && sheet)
            return n.get();
        if (!n->scope)
            global = n.get();
    }
    return global;
}

void Workbook::defineName(const QString& name, const QString& definition, int scope)
{
    if (!IsValidName(name))
        throw Error(ErrBadName, QStringLiteral("Invalid name \"%1\"").arg(name));
    Sheet* scopeSheet = scope ? &sheet(scope) : nullptr;
    const QString body = FormulaBody(definition);
    if (body.isEmpty())
        throw Error(ErrBadName, QStringLiteral("Empty definition for \"%1\"").arg(name));
    // Compiled, as at row 1 and column 1, before links or names are touched, so that a throw up to
    // here leaves both as they were.
    auto code = CompileFormula(body, *this, 1, 1);
    // The links must come out while the old definition stands, since they were made through it.
    const std::vector<FormulaCell*> users = unlinkNameUsers();
    auto it = nameEntry(name, scopeSheet);
    // Redefining a name in the same scope reuses its entry, so its place in definition order
    // stays.
    if (it == names_.end()) {
        names_.push_back(std::make_unique<DefinedName>());
        it = names_.end() - 1;
    }
    (*it)->name = name;
    (*it)->scope = scopeSheet;
    (*it)->definition = body;
    (*it)->code = std::move(code);
    namesEdited(users);
}

std::vector<std::unique_ptr<DefinedName>>::iterator Workbook::nameEntry(const QString& name, const Sheet* scope)
{
    return std::find_if(names_.begin(), names_.end(), [&](const auto& n) {
        // The scope must match exactly: unlike findName(), a sheet's scope does not fall back to
        // the workbook's names.
        return n->scope == scope && n->name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

std::vector<FormulaCell*> Workbook::unlinkNameUsers()
{
    // During bulk work no links are kept up, so there is nothing to take out; namesEdited()
    // returns early for the same reason.
    if (bulk_)
        return {};
    // Copied out first, so that the loop below does not depend on what formulaRemoved() does to
    // the set.
    std::vector<FormulaCell*> users(nameUsers_.begin(), nameUsers_.end());
    // in sheet, row and column order, the order of a recalculation's walk
    std::unordered_map<const Sheet*, size_t> position;
    for (size_t i = 0; i < sheets_.size(); ++i)
        position.emplace(sheets_[i].get(), i);
    std::sort(users.begin(), users.end(), [&](const FormulaCell* a, const FormulaCell* b) {
        return std::tuple(position[a->sheet], a->row, a->col) < std::tuple(position[b->sheet], b->row, b->col);
    });
    for (FormulaCell* f : users)
        formulaRemoved(f);
    return users;
}

void Workbook::namesEdited(std::vector<FormulaCell*> users)
{
    if (bulk_)
        return;
    // only the formulas using names reach other cells now: their links and values change
    for (FormulaCell* f : users) {
        // Range numbers kept for the old meaning of the names must not serve the new one.
        dropSums(f);
        formulaAdded(f);
    }
    if (autoRecalc_) {
        // All are marked before the pass begins, so that one reading another finds it stale and
        // has it calculated first.
        for (FormulaCell* f : users)
            f->dirty = true;
        runPass(users, false);
    } else {
        // In manual mode the values stay as they are until the next calculation, which then covers
        // every formula.
        pendingAll_ = true;
    }
    if (repaint_)
        Q_EMIT namesChanged();
}

QString Workbook::nameDefinition(const QString& name, int scope) const
{
    // nameEntry() is not const because it gives an iterator that can alter the list; here it is
    // only read.
    auto& self = const_cast<Workbook&>(*this);
    const auto it = self.nameEntry(name, scope ? &self.sheet(scope) : nullptr);
    return it != self.names_.end() ? (*it)->definition : QString();
}

bool Workbook::deleteName(const QString& name, int scope)
{
    // Looked up before any unlinking, so an unknown name answers false with no formula touched.
    const auto it = nameEntry(name, scope ? &sheet(scope) : nullptr);
    if (it == names_.end())
        return false;
    std::vector<FormulaCell*> users = unlinkNameUsers();
    names_.erase(it);
    namesEdited(std::move(users));
    return true;
}

// Palette, settings

Color Workbook::paletteColor(int index) const
{
    if (index < 1 || index > 56)
        throw Error(ErrBadArgument, QStringLiteral("Palette entry %1 out of 1..56").arg(index));
    return palette_[size_t(index - 1)];
}

void Workbook::setPaletteColor(int index, Color color)
{
    if (index < 1 || index > 56)
        throw Error(ErrBadArgument, QStringLiteral("Palette entry %1 out of 1..56").arg(index));
    // Entry 1 sits in slot 0. The mask drops the top byte, leaving 0x00BBGGRR.
    palette_[size_t(index - 1)] = color & 0xFFFFFF;
    if (repaint_)
        Q_EMIT refreshNeeded();
}

void Workbook::setFormatSettings(const FormatSettings& settings)
{
    settings_ = settings;
    if (repaint_)
        Q_EMIT refreshNeeded();
}

void Workbook::setRepaint(bool on)
{
    const bool was = repaint_;
    repaint_ = on;
    // Asked for on the change from off to on alone, to make up for the signals held back
    // meanwhile.
    if (on && !was)
        Q_EMIT refreshNeeded();
}

void Workbook::emitCells(Sheet* sheet, const Range& range)
{
    // The sheet's number is searched for only when someone will be told.
    if (tellsViews())
        Q_EMIT cellsChanged(sheetNumber(sheet), range);
}

void Workbook::clear()
{
    reset({QStringLiteral("Sheet1")});
    if (repaint_) {
        Q_EMIT sheetsChanged();
        Q_EMIT refreshNeeded();
    }
}

void Workbook::reset(const QStringList& sheetNames)
{
    ++bulk_;
    resizeSheets(size_t(sheetNames.size()));
    // The content is replaced inside the existing Sheet objects, so a Sheet& held by a caller
    // stays valid while its position exists.
    for (size_t i = 0; i < sheets_.size(); ++i)
        sheets_[i]->takeContent(Sheet(*this, sheetNames[qsizetype(i)]));
    names_.clear();
    forgetOrder();
    // The indexes hold plain pointers to formulas that went with the cells above, so they are
    // emptied before anything can follow them.
    cellDeps_.clear();
    rangeDeps_.clear();
    volatiles_.clear();
    nameUsers_.clear();
    pendingChanges_.clear();
    pendingAll_ = false;
    changedValues_.clear();
    codeCache_.clear();
    formats_.clear();
    palette_ = DefaultPalette();
    current_ = 1;
    showTabs_ = true;
    autoRecalc_ = true;
    iteration_ = false;
    maxIterations_ = 100;
    maxChange_ = 0.001;
    circular_ = {};
    fileName_.clear();
    --bulk_;
}

void Workbook::resizeSheets(size_t count)
{
    if (sheets_.size() > count)
        sheets_.erase(sheets_.begin() + std::ptrdiff_t(count), sheets_.end());
    // Added sheets have no name yet; reset() and adopt() give them one with their content.
    while (sheets_.size() < count)
        sheets_.push_back(std::make_unique<Sheet>(*this, QString()));
}

void Workbook::copyFrom(const Workbook& other)
{
    // reset() would otherwise empty the source before it was copied.
    if (&other == this)
        return;
    QStringList names;
    for (const auto& os : other.sheets_)
        names.append(os->name());
    // Leaves as many sheets as `other` has, in its order, so one index serves both workbooks
    // below.
    reset(names);
    ++bulk_;
    formats_ = other.formats_;
    takeSettings(other);
    for (size_t i = 0; i < sheets_.size(); ++i) {
        Sheet& d = *sheets_[i];
        const Sheet& s = *other.sheets_[i];
        d.rows_.resize(s.rows_.size());
        for (size_t r = 0; r < s.rows_.size(); ++r) {
            auto& out = d.rows_[r];
            out.reserve(s.rows_[r].size());
            for (const Cell& c : s.rows_[r]) {
                Cell cell;
                cell.col = c.col;
                cell.format = c.format;
                cell.value = c.value;
                if (c.formula) {
                    // Made from the text and tied to the new sheet, without compiled code;
                    // recompileAll() supplies that. Rows are stored from index 0 but numbered from
                    // 1, hence the + 1.
                    cell.formula = FormulaCell::create(c.formula->text(), &d, int(r) + 1, c.col);
                }
                out.push_back(std::move(cell));
            }
        }
        d.rows_info_ = s.rows_info_;
        d.cols_info_ = s.cols_info_;
        d.colFormatsChanged();
        d.defaultRowHeight_ = s.defaultRowHeight_;
        d.defaultColWidth_ = s.defaultColWidth_;
        d.protected_ = s.protected_;
        d.showGrid_ = s.showGrid_;
        d.showRowHeaders_ = s.showRowHeaders_;
        d.showColHeaders_ = s.showColHeaders_;
        d.zoom_ = s.zoom_;
        d.frozenRows_ = s.frozenRows_;
        d.frozenCols_ = s.frozenCols_;
        d.rowCount_ = s.rowCount_;
        d.colCount_ = s.colCount_;
        d.topRow_ = s.topRow_;
        d.leftCol_ = s.leftCol_;
        d.selection_ = s.selection_;
        d.pageSetup_ = s.pageSetup_;
        d.objects_ = s.objects_;
        d.nextObjectId_ = s.nextObjectId_;
    }
    for (const auto& n : other.names_) {
        auto dn = std::make_unique<DefinedName>(*n);
        // The scope is carried over by position: the sheet's number in the other workbook, less
        // one, picks the sheet here. Code copied with the name still belongs to the other workbook
        // until recompileAll() compiles it anew.
        dn->scope = n->scope ? sheets_[size_t(other.sheetNumber(n->scope) - 1)].get() : nullptr;
        names_.push_back(std::move(dn));
    }
    --bulk_;
    // Compiling comes first, as the dependency links are read from the compiled references.
    recompileAll();
    rebuildDependencies();
    if (repaint_) {
        Q_EMIT sheetsChanged();
        Q_EMIT refreshNeeded();
    }
}

void Workbook::takeSettings(const Workbook& other)
{
    palette_ = other.palette_;
    settings_ = other.settings_;
    current_ = other.current_;
    showTabs_ = other.showTabs_;
    autoRecalc_ = other.autoRecalc_;
    iteration_ = other.iteration_;
    maxIterations_ = other.maxIterations_;
    maxChange_ = other.maxChange_;
}

void Workbook::adopt(Workbook& other)
{
    // Both workbooks are held in bulk state, since cells leave one and enter the other.
    ++bulk_;
    ++other.bulk_;
    resizeSheets(other.sheets_.size());
    for (size_t i = 0; i < sheets_.size(); ++i)
        sheets_[i]->takeContent(std::move(*other.sheets_[i]));
    names_ = std::move(other.names_);
    other.names_.clear();
    // Has to run before the other's sheets are freed: moved references are recognised by those
    // addresses.
    const std::vector<size_t> links = retargetSheets(other.sheets_);
    other.sheets_.clear();
    // The adopted formulas carry the other workbook's pass stamps: the next
    // pass must not take them for visited.
    passStamp_ = std::max(passStamp_, other.passStamp_);
    formats_ = std::move(other.formats_);
    takeSettings(other);
    // Cache keys hold the addresses of the other workbook's sheets, which are freed
    // here: a sheet made later at one of them must not find their code.
    codeCache_.clear();
    other.codeCache_.clear();
    pendingChanges_.clear();
    // a full calculation the other left pending (a file read) is made as the links are (views
    // are told nothing of it: the caller refreshes them)
    pendingAll_ = other.pendingAll_ && autoRecalc_;
    changedValues_.clear();
    circular_ = {};
    // the other workbook stays usable: one empty sheet
    other.sheets_.push_back(std::make_unique<Sheet>(other, QStringLiteral("Sheet1")));
    other.formats_.clear();
    other.forgetOrder();
    other.pendingAll_ = false;
    --other.bulk_;
    // Done before bulk_ drops, so that no view is told of cells calculated here. The counts from
    // retargetSheets() spare a second walk over the formulas.
    rebuildDependencies(links);
    --bulk_;
}

std::vector<size_t> Workbook::retargetSheets(const std::vector<std::unique_ptr<Sheet>>& from)
{
    // a workbook has few sheets: a reference's is sought among them one by one
    auto retarget = [&](Sheet*& s) {
        if (!s) // the sheet of the formula itself
            return;
        // A pointer not found in `from` is left alone, which is why code already retargeted passes
        // through unchanged.
        for (size_t i = 0; i < from.size(); ++i)
            if (s == from[i].get()) {
                s = sheets_[i].get();
                return;
            }
    };
    // Compiled code is shared by the formulas of one workbook and was built as mutable
    // (CompileFormula); retargeting twice changes nothing.
    auto retargetCode = [&](const std::shared_ptr<const CompiledFormula>& code) {
        if (!code)
            return;
        auto& c = const_cast<CompiledFormula&>(*code);
        for (CompiledRef& ref : c.refs)
            retarget(ref.sheet);
        for (Sheet*& scope : c.nameScopes)
            retarget(scope);
    };
    for (auto& n : names_) {
        retarget(n->scope);
        retargetCode(n->code);
    }
    // The formulas of a column mostly share one code: it is retargeted and its links counted
    // once, for the formulas after it in the column of its sheet, when each of its references
    // keeps its size wherever the formula sits.
    const auto sizeKept = [](const CompiledFormula& code) {
        return std::all_of(code.refs.begin(), code.refs.end(), [](const CompiledRef& ref) {
            // The flags are compared in pairs, 1 with 4 and 2 with 8: a value of 5 passes, while 1
            // alone fails. A range such as $A$1:A5 grows as its formula moves down, so its links
            // cannot be counted once for all.
            return bool(ref.absFlags & 1) == bool(ref.absFlags & 4) && bool(ref.absFlags & 2) == bool(ref.absFlags & 8);
        });
    };
    struct ColumnCode {
        const CompiledFormula* code = nullptr;
        const Sheet* host = nullptr;
        std::vector<size_t> links; // by sheet read
    };
    // One slot more than there are columns, so that a column numbered from 1 is its own index.
    std::vector<ColumnCode> columns(MaxCols + 1);
    std::vector<size_t> links(sheets_.size(), 0);
    for (size_t i = 0; i < sheets_.size(); ++i)
        for (auto& cells : sheets_[i]->rows_)
            for (Cell& cell : cells)
                if (cell.formula) {
                    FormulaCell& f = *cell.formula;
                    f.sheet = sheets_[i].get();
                    ColumnCode& last = columns[size_t(std::clamp(f.col, 0, MaxCols))];
                    // The host is compared too: a reference without a sheet reads the formula's
                    // own, so the same code on another sheet links elsewhere.
                    if (f.code.get() != last.code || f.sheet != last.host) {
                        retargetCode(f.code);
                        // Left null when sizes vary, so the next formula in the column fails the
                        // test above and is counted afresh.
                        last.code = sizeKept(*f.code) ? f.code.get() : nullptr;
                        last.host = f.sheet;
                        last.links.assign(sheets_.size(), 0);
                        addCellLinks(f, last.links);
                    }
                    // Added for every formula, counted anew or not: 1000 formulas sharing a code
                    // with one link add 1000.
                    std::transform(links.begin(), links.end(), last.links.begin(), links.begin(), std::plus<>());
                }
    return links;
}

void Workbook::takeOver(Workbook& other)
{
    // Adopting itself would end by clearing its own sheets.
    if (&other == this)
        return;
    adopt(other);
    if (repaint_) {
        Q_EMIT sheetsChanged();
        Q_EMIT refreshNeeded();
    }
}

} // namespace sheet
