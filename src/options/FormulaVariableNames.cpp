/*
 * Moves a workbook's formulas from the variable names of one language to those of another. The two
 * shipped lists are read and paired by position; names built from reserved prefixes are blanked,
 * formulas are rewritten cell by cell, and the file and folder names are defined anew. The old
 * names are deleted last, after the formulas have been rewritten. Workbook edits run one by one
 * through a helper that swallows exceptions, so one that fails does not stop the rest.
 */
#include "options/FormulaVariableNames.h"

#include "estimatefile/Globals.h"
#include "platform/sheet/Entry.h"
#include "platform/sheet/FormulaNames.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <exception>

namespace options {

namespace {

using startup::Text;

constexpr int MaxNames = 100;
constexpr int UsedReservedPrefixes = 9;
constexpr int HeaderLines = 2;
constexpr int MaxPrefixLength = 255;
constexpr int FileNameText = 2427;
constexpr int FolderText = 2426;
constexpr int ConvertingText = 8325;
constexpr int ProgramLanguageText = 7002;
const QString kReserved = QStringLiteral("RESERVED:");
const QString kEnglishList = QStringLiteral("TRVariablesEN.dll");
const QString kCalcMark = QStringLiteral("\"#CALC#\"");
// The environment workbook's sheets that hold formulas.
constexpr int kEnvironSheets[] = {1, 2, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};
constexpr int kTaskSheet = 2;

template <typename F> void Quietly(F&& step)
{
    // A failed step is dropped without notice, which lets the loops go on with the next name or
    // cell. Exceptions not derived from std::exception still get out.
    try {
        step();
    } catch (const std::exception&) {
    }
}

bool KeepsItsFormula(const QString& upperName)
{
    // The name must come in upper case, since the comparison is case-sensitive. Names matched here
    // are left alone even if a reserved prefix fits.
    return upperName.startsWith(QLatin1String("WRITE_ENV")) || upperName.startsWith(QLatin1String("PRINT_AREA")) ||
           upperName.startsWith(QLatin1String("PRINT_TITLES"));
}

bool HasReservedPrefix(const QString& upperName, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        const QString upper = prefix.trimmed().toUpper();
        // A blank prefix would match every name and is skipped.
        if (!upper.isEmpty() && upperName.startsWith(upper))
            return true;
    }
    return false;
}

// Old-language name (upper case) to its program-language partner; names alike on both
// sides are left out.
QHash<QString, QString> NamePairs(const VariableNameList& from, const VariableNameList& to)
{
    QHash<QString, QString> pairs;
    // Names are partners by index, so a longer list's surplus is ignored.
    const qsizetype count = std::min(from.names.size(), to.names.size());
    for (qsizetype k = 0; k < count; ++k) {
        const QString old = from.names[k].trimmed();
        const QString fresh = to.names[k].trimmed();
        // A pair left out here is also spared by the final deletion, which runs over the keys of
        // this map; a name alike in both languages must stay defined.
        if (!old.isEmpty() && !fresh.isEmpty() && old.compare(fresh, Qt::CaseInsensitive) != 0)
            pairs.insert(old.toUpper(), fresh);
    }
    return pairs;
}

// Names with a reserved prefix get a plain text; answers them with their scope.
std::vector<std::pair<QString, int>> NeutraliseReservedNames(sheet::Workbook& book, const QStringList& prefixes)
{
    std::vector<std::pair<QString, int>> neutralised;
    for (int i = book.nameCount() - 1; i >= 0; --i) {
        const sheet::DefinedName& entry = book.nameAt(i);
        const QString upper = entry.name.trimmed().toUpper();
        if (KeepsItsFormula(upper) || !HasReservedPrefix(upper, prefixes))
            continue;
        // Name and scope are copied out before the redefinition, so nothing depends on `entry`
        // once the workbook's names change. The name is noted for deletion even when blanking it
        // failed.
        const QString name = entry.name;
        const int scope = book.sheetNumber(entry.scope);
        Quietly([&] { book.defineName(name, kCalcMark, scope); });
        neutralised.emplace_back(name, scope);
    }
    return neutralised;
}

void RenameInSheet(sheet::Workbook& book, sheet::Sheet& sheet, const QHash<QString, QString>& pairs)
{
    if (sheet.lastRow() < 1 || sheet.lastCol() < 1)
        return;
    const auto rename = [&](QStringView name) { return pairs.value(name.toString().toUpper()); };
    // Changes are gathered first and written after the walk, so that no cell is altered while
    // forEachCell is still going over the sheet.
    std::vector<std::pair<sheet::CellRef, QString>> changed;
    sheet.forEachCell({1, 1, sheet.lastRow(), sheet.lastCol()}, [&](int row, const sheet::Cell& cell) {
        if (!cell.hasFormula())
            return;
        const QString text = sheet.formula(row, cell.col);
        Quietly([&] {
            if (QString renamed = sheet::RenameFormulaNames(text, book, rename); renamed != text)
                changed.push_back({{row, cell.col}, std::move(renamed)});
        });
    });
    for (const auto& [at, formula] : changed)
        Quietly([&] { sheet.setFormula(at.row, at.col, formula); });
}

} // namespace

QString VariableListFile(const QString& language)
{
    // Chinese has no list of its own here and borrows the English one. An unknown name gives an
    // empty string, which stops the translation.
    static const QHash<QString, QString> files = {
        {QStringLiteral("English"), kEnglishList},
        {QStringLiteral("French"), QStringLiteral("TRVariablesFR.dll")},
        {QStringLiteral("Italian"), QStringLiteral("TRVariablesIT.dll")},
        {QStringLiteral("Portuguese"), QStringLiteral("TRVariablesPT.dll")},
        {QStringLiteral("German"), QStringLiteral("TRVariablesDE.dll")},
        {QStringLiteral("Español"), QStringLiteral("TRVariablesES.dll")},
        {QStringLiteral("Chinese"), kEnglishList},
    };
    return files.value(language);
}

VariableNameList ReadVariableNameList(const QString& path)
{
    VariableNameList list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return list;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Reading ends at the hundredth name, so reserved lines after it are not taken either.
    for (qsizetype i = HeaderLines; i < lines.size() && list.names.size() < MaxNames; ++i) {
        QByteArray bytes = lines[i];
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // A file ending in a line break yields one empty element after the split, which is no
        // name. Empty lines elsewhere are kept, since dropping one would shift the partners of the
        // names after it.
        if (i == lines.size() - 1 && bytes.isEmpty())
            break; // the end of the last line
        QString line;
        for (const char byte : bytes)
            line += sheet::Cp1252Char(static_cast<unsigned char>(byte));
        if (line.startsWith(kReserved)) {
            // Reserved lines take up no name position; a tenth one is dropped rather than read as
            // a name.
            if (list.reservedPrefixes.size() < UsedReservedPrefixes)
                list.reservedPrefixes << line.mid(kReserved.size()).trimmed().left(MaxPrefixLength);
        } else {
            list.names << line;
        }
    }
    return list;
}

void TranslateFormulaVariableNames(startup::EstimateWindowBase& window, sheet::Workbook& book)
{
    const QString estimateLanguage = estimatefile::G().EstimateLanguage;
    const QString programLanguage = Text(ProgramLanguageText);
    if (estimateLanguage == programLanguage)
        return;
    const QString fromFile = VariableListFile(estimateLanguage);
    const QString toFile = VariableListFile(programLanguage);
    // An English estimate in the Chinese program would pair the English list with itself.
    if (fromFile.isEmpty() || toFile.isEmpty() ||
        (programLanguage == QLatin1String("Chinese") && fromFile == kEnglishList))
        return;
    const QString folder = startup::G().ProgramFolder;
    if (!QFileInfo::exists(folder + fromFile) || !QFileInfo::exists(folder + toFile))
        return;

    const startup::CoverPanelCaption status(window, Text(ConvertingText));
    const VariableNameList from = ReadVariableNameList(folder + fromFile);
    const VariableNameList to = ReadVariableNameList(folder + toFile);
    const QHash<QString, QString> pairs = NamePairs(from, to);
    const std::vector<std::pair<QString, int>> neutralised = NeutraliseReservedNames(book, from.reservedPrefixes);

    const sheet::SheetView* environ = window.F1Book1(1);
    // The environment workbook is recognised by identity, by comparing addresses with the book of
    // the window's view 1.
    const bool isEnviron = environ && &environ->workbook() == &book;
    const std::vector<int> sheets = isEnviron ? std::vector<int>(std::begin(kEnvironSheets), std::end(kEnvironSheets))
                                              : std::vector<int>{kTaskSheet};
    for (const int number : sheets) {
        if (number <= book.sheetCount())
            RenameInSheet(book, book.sheet(number), pairs);
    }

    const QString file = startup::GetEstimateFileName(window.QuotationID);
    Quietly([&] {
        // The value is given as a formula, so the name part goes in quotes, Job1 becoming "Job1",
        // to be a text rather than a reference.
        book.defineName(Text(FileNameText), QLatin1Char('"') + startup::GetFileNamePart(file) + QLatin1Char('"'));
    });
    Quietly(
        [&] { book.defineName(Text(FolderText), QLatin1Char('"') + startup::GetFolderPart(file) + QLatin1Char('"')); });
    for (const auto& [name, scope] : neutralised)
        Quietly([&] { book.deleteName(name, scope); });
    for (const QString& old : pairs.keys())
        Quietly([&] { book.deleteName(old, 0); });
}

} // namespace options
