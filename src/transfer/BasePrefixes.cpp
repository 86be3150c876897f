/*
 * Keeps the global table that maps a three-character prefix to a base name, and answers look-ups
 * from it. A load takes DatePrefix.ini when that file exists and turns to the discount base only
 * when it does not, so an unreadable file gives no prefixes instead of the fallback. Each load
 * closes the table with an empty row, which the look-ups count on. The dialog path loads again
 * once the dialog is closed, replacing the whole table.
 */
#include "transfer/BasePrefixes.h"

#include "database/DirectoryFiles.h"
#include "database/Prefix.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <optional>

namespace transfer {

namespace {

constexpr int MostPrefixLines = 5001;
constexpr int MostDiscountSuppliers = 2001;
constexpr int DefinePrefixesTitle = 1161;
constexpr int NoPrefixText = 6877;
constexpr int DefinePrefixesText = 6784;
const QString DatedBaseStamp = QStringLiteral(" [0101].TRB");

// A line of DatePrefix.ini as a row; no row when its prefix is not three characters.
std::optional<BasePrefixRow> PrefixFileRow(const QString& line)
{
    // A blank at either end makes the prefix shorter than three, so a line that passes has no
    // leading blank and positions 4 and 5 of the trimmed line below are those of the line itself.
    const QString prefix = line.left(3).trimmed();
    if (prefix.size() != 3)
        return std::nullopt;
    const QString trimmed = line.trimmed();
    const QChar kind = trimmed.size() > 4 ? trimmed.at(4) : QLatin1Char(' ');
    QString base = trimmed.mid(5).trimmed();
    // The last four characters, the extension, give way to the stamp: "ABC 209 - Tubes.TRB" has
    // kind 2 and becomes "09 - Tubes [0101].TRB".
    if (kind == QLatin1Char('2') || kind == QLatin1Char('3'))
        base = base.left(base.size() - 4) + DatedBaseStamp;
    return BasePrefixRow{prefix, base};
}

// The file kept aside as OLD-<seconds since midnight>DatePrefix.ini, then deleted.
void SetPrefixFileAside(const QString& path)
{
    // Padded to seven digits: one minute past midnight gives OLD-0000060DatePrefix.ini.
    const int seconds = QTime(0, 0).secsTo(QTime::currentTime());
    QFile::copy(path, startup::G().UserSettingsFolder +
                          QStringLiteral("OLD-%1DatePrefix.ini").arg(seconds, 7, 10, QLatin1Char('0')));
    QFile::remove(path);
    ui::MsgBox(startup::Text(2527) + QLatin1Char(' ') + path, ui::vbCritical, startup::Text(2439));
}

BasePrefixRows PrefixFileRows(const QStringList& lines)
{
    BasePrefixRows rows;
    // The limit counts lines read, not rows kept, so rejected lines use it up too.
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), MostPrefixLines); ++i)
        if (const std::optional<BasePrefixRow> row = PrefixFileRow(lines.at(i)))
            rows.push_back(*row);
    return rows;
}

// The supplier codes of the discount base of directory 9, in manufacturer-code order.
BasePrefixRows DiscountBaseRows()
{
    BasePrefixRows rows;
    const std::optional<QString> path =
        database::PathInDirectory(database::DirectoryPath(9), QStringLiteral("remises.rem"));
    if (!path || !QFileInfo::exists(*path))
        return rows;
    dao::Database base;
    dao::ErrorNumberOf([&] {
        base = startup::G().TheWorkspace.OpenDatabase(*path, false, true);
        dao::Recordset header = base.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        header.setIndex(QStringLiteral("FABIndex"));
        // Skipped suppliers count as visited as well; `continue` still runs MoveNext, so the loop
        // advances past them.
        for (int visited = 0; !header.EOF_() && visited < MostDiscountSuppliers; header.MoveNext(), ++visited) {
            const QString code = header(u"SupplierCode").Value().toString().trimmed().toUpper();
            if (code.isEmpty() || code.startsWith(QLatin1Char('?')) || code.startsWith(QLatin1Char('@')))
                continue;
            rows.push_back({code, QStringLiteral("09 - ") + header(u"SupplierName").Value().toString().trimmed() +
                                      DatedBaseStamp});
        }
        header.Close();
    });
    dao::ErrorNumberOf([&] { base.Close(); });
    return rows;
}

} // namespace

void LoadBasePrefixes()
{
    BasePrefixRows rows;
    const QString path = database::DatePrefixFilePath();
    if (QFileInfo::exists(path)) {
        if (const std::optional<QStringList> lines = startup::ReadTextLines(path))
            rows = PrefixFileRows(*lines);
        else
            SetPrefixFileAside(path);
    } else {
        rows = DiscountBaseRows();
    }
    // Added even when nothing was loaded: FindBasePrefix stops before this row, and
    // BasePrefixesDefined takes a size above 1 to mean a real prefix.
    rows.push_back({});
    G().BasePrefixTable = std::move(rows);
}

bool BasePrefixesDefined()
{
    return G().BasePrefixTable.size() > 1 || QFileInfo::exists(database::DatePrefixFilePath());
}

// The pointer leads into the global table and is good only until the next LoadBasePrefixes. The
// comparison is exact, letter case included.
const BasePrefixRow* FindBasePrefix(const QString& prefix)
{
    const BasePrefixRows& rows = G().BasePrefixTable;
    // The last row is the empty one.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i].prefix == prefix)
            return &rows[i];
    return nullptr;
}

void ShowBasePrefixesDialog(QWidget* owner)
{
    {
        // The inner block destroys the dialog before the table is loaded and the focus moves.
        database::Prefix dialog(owner);
        database::RunModal(dialog);
    }
    LoadBasePrefixes();
    if (startup::GetWhereAmIString() != QLatin1String("X"))
        if (startup::EstimateWindowBase* estimate = startup::ActiveEstimateWindow())
            estimate->GiveFocusTOActiveControl();
}

void AskForBasePrefixes(QWidget* owner)
{
    const QString text = startup::Text(NoPrefixText) + QStringLiteral("\r\r") + startup::Text(DefinePrefixesText);
    // No and Cancel both leave the table as it is.
    if (ui::MsgBox(text, ui::vbQuestion | ui::vbYesNoCancel, startup::Text(DefinePrefixesTitle)) == ui::vbYes)
        ShowBasePrefixesDialog(owner);
}

} // namespace transfer
