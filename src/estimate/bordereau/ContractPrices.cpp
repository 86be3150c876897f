/*
 * Walks the minute lines of the given tasks in line order and either writes contract prices into
 * FreeDouble2 or resets them to 0, depending on whether the run has a coefficient. A group heading
 * from the chosen base takes the group's selling price times the coefficient, and the group lines
 * right after it are marked as covered. The `inGroup` flag carries that link from one line to the
 * next. A line that cannot be priced leads to a question, whose answer continues or stops the run.
 * The coefficient and the path of the base are worked out by separate functions before a run.
 */
#include "estimate/bordereau/ContractPrices.h"

#include "platform/dao/Dao.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFileInfo>

namespace bordereau {

using startup::G;
using startup::Text;

namespace {

constexpr int HeadingMark = 2; // index in FreeField of the group mark
const QChar GroupHeading = QLatin1Char('F');
const QChar GroupLine = QLatin1Char('G');
constexpr int LineNumberBound = 10000;
constexpr double CoveredByHeading = -1; // FreeDouble2 of a group line covered by its heading's price
constexpr int PriceDecimals = 2;

QChar MarkOf(const QString& flags)
{
    // Flags too short to hold the mark give a null character, which matches neither a heading nor
    // a group line.
    return flags.size() > HeadingMark ? flags.at(HeadingMark) : QChar();
}

QString Normalised(const QString& text)
{
    return text.trimmed().toUpper();
}

// " <line> de la tâche <path>" as the questions say it.
QString LineOfTask(int line, const QString& path)
{
    return QLatin1Char(' ') + QString::number(line) + QLatin1Char(' ') + Text(2255) + QLatin1Char(' ') + path;
}

} // namespace

std::optional<double> ReadContractCoefficient(const QString& typed)
{
    QString text = typed.trimmed();
    if (text.isEmpty())
        return 1.0;
    // "1,25" is read as 1.25, while "1,234.5" ends up with two points and is refused as
    // unreadable.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble reads the C locale
    if (!ok)
        return std::nullopt;
    if (value == 0)
        return 1.0;
    if (value > HighestContractCoefficient || value < LowestContractCoefficient)
        return std::nullopt;
    return value;
}

QString ContractBasePath(const QString& baseLabel)
{
    bool ok = false;
    // In "03 - file" the first two characters give directory 3 and the name starts at position 5,
    // after the separator. Entry 0 of the directories is not accepted.
    const int directory = baseLabel.left(2).toInt(&ok);
    const auto& directories = G().DatabaseDirectories;
    if (!ok || directory < 1 || directory >= int(directories.size()) || directories[std::size_t(directory)].isEmpty())
        return QString();
    const QString name = baseLabel.mid(5).trimmed();
    // A plain file name of the directory: the settings file cannot lead elsewhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return QString();
    const QString folder = directories[std::size_t(directory)];
    const QString path = QDir(folder).filePath(name);
    // The built path must still lie directly in the database directory; otherwise the result is
    // empty.
    return QFileInfo(path).absolutePath() == QDir(folder).absolutePath() ? path : QString();
}

ContractPriceResult RunContractPrices(dao::Database& estimate, dao::Database* groups,
                                      const std::vector<ContractTask>& tasks, const ContractPriceRun& run)
{
    ContractPriceResult result;
    const QString base = Normalised(run.baseLabel);
    const bool applying = run.coefficient.has_value();
    dao::Recordset groupTable;
    // A run with a coefficient needs `groups`, because the headings are looked up in this table by
    // group reference.
    if (applying && groups) {
        groupTable = groups->OpenRecordset(QStringLiteral("Groups"), dao::dbOpenTable);
        groupTable.setIndex(QStringLiteral("IndexOnGroupReference"));
    }
    const auto setPrice = [&](const QString& key, int line, double price) {
        estimate.Execute(QStringLiteral("UPDATE Minute SET FreeDouble2 = ? WHERE TaskIndex = ? AND LineNumber = ?"),
                         {price, key, line});
    };
    const auto ask = [&](const QString& question) {
        // Without a callback the answer counts as no, so the run stops at the first line it cannot
        // price.
        if (run.askToGoOn && run.askToGoOn(question + QStringLiteral("\r\r") + Text(6060)))
            return true;
        // No transaction is opened here: lines written before the stop keep their new values
        // unless the caller undoes them.
        result.stopped = true;
        return false;
    };
    for (const ContractTask& task : tasks) {
        if (run.progress)
            run.progress(task.path, result.linesWritten);
        dao::Recordset lines = estimate.OpenRecordset(
            QStringLiteral("SELECT LineNumber, FreeField, DatabaseSource, Reference, Quantity FROM Minute WHERE "
                           "TaskIndex = ? AND LineNumber > 0 AND LineNumber < ? ORDER BY LineNumber"),
            {task.key, LineNumberBound}, dao::dbOpenSnapshot);
        // Reset for each task, so a group never continues into the next one.
        bool inGroup = false;
        for (; !lines.EOF_(); lines.MoveNext()) {
            const int line = lines(0).Value().toInt();
            const QString flags = lines(1).Value().toString();
            // Tested before the base, so group lines follow their heading whatever source they
            // name. A heading left without a price keeps `inGroup` false, and its lines are not
            // marked as covered. These lines do not count in linesWritten.
            if (inGroup && MarkOf(flags) == GroupLine) {
                if (!applying)
                    setPrice(task.key, line, 0);
                else if (lines(4).Value().toDouble() != 0)
                    setPrice(task.key, line, CoveredByHeading);
                continue;
            }
            inGroup = false;
            if (Normalised(lines(2).Value().toString()) != base)
                continue;
            if (applying) {
                const QString reference = lines(3).Value().toString().trimmed();
                if (reference.isEmpty() && !ask(Text(3936) + LineOfTask(line, task.path)))
                    return result;
                if (MarkOf(flags) != GroupHeading) {
                    if (!ask(Text(3889) + LineOfTask(line, task.path) + QLatin1Char(' ') + Text(4837) +
                             QLatin1Char(' ')))
                        return result;
                    continue;
                }
                groupTable.Seek(u"=", {reference});
                if (groupTable.NoMatch()) {
                    if (!ask(Text(3934) + QLatin1Char(' ') + reference + QLatin1Char(' ') + Text(4843) +
                             LineOfTask(line, task.path)))
                        return result;
                    continue;
                }
                // A group price of 10.33 with coefficient 1.15 gives 11.8795, stored as 11.88.
                const double price = startup::RoundToDecimals(
                    groupTable(QStringLiteral("GroupSellingPrice")).Value().toDouble() * *run.coefficient,
                    PriceDecimals);
                // 0 in FreeDouble2 means no fixed price, so a price that rounds to 0 is asked
                // about instead of written.
                if (price == 0) {
                    if (!ask(Text(4250) + QLatin1Char(' ') + reference + QLatin1Char(' ') + Text(2605) +
                             LineOfTask(line, task.path)))
                        return result;
                    continue;
                }
                setPrice(task.key, line, price);
            } else {
                // Removal does not require the heading mark: any line of the base loses its fixed
                // price, and the group lines after it are reset too.
                setPrice(task.key, line, 0);
            }
            inGroup = true;
            ++result.linesWritten;
            if (run.progress)
                run.progress(task.path, result.linesWritten);
        }
    }
    return result;
}

} // namespace bordereau
