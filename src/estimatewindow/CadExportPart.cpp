/*
 * Collects the lines a parts-list export starts from, each with quantity, reference, supplier,
 * user field and family. The view letter decides the source: the task database in views A and B,
 * the rows of the minute sheet otherwise. When the selection does not suit, the user gets a
 * message or a beep and the result has no value, which is not the same as an empty list.
 */
#include "estimatewindow/CadExportPart.h"

#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <algorithm>

namespace estimatewindow {

using startup::Text;

namespace {

constexpr int CadQuantitySlot = 4;
constexpr int CadSupplierSlot = 18;
constexpr int CadReferenceSlot = 19;
constexpr int CadFamilySlot = 20;
constexpr int CadUserFieldSlot = 21;
constexpr int CadFirstDataColumn = 4;
// Eight levels of two digits each.
constexpr int CadKeyLength = 16;

// The key cut before its first unused two-digit level; the first level always counts.
QString CadBranchPrefix(const QString& key)
{
    int levels = 1;
    // For "0102030000000000" the loop passes "02" and "03", stops at "00" with three levels, and
    // the prefix is "010203". A key with all eight levels in use is returned whole.
    while (levels < CadKeyLength / 2 && key.mid(levels * 2, 2) != QLatin1String("00"))
        ++levels;
    return key.left(levels * 2);
}

QString CadText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

bool CadExportPart::CadTaskMode() const
{
    const QString& view = session_.Window->TheWhereAmIString;
    return view == QLatin1String("A") || view == QLatin1String("B");
}

std::optional<QList<cad::CandidateLine>> CadExportPart::CadCandidateLines()
{
    return CadTaskMode() ? TaskLines() : SheetLines();
}

std::optional<QList<cad::CandidateLine>> CadExportPart::SheetLines() const
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const std::vector<sheet::Range>& areas = sheet.selection().areas;
    int first = 0;
    int last = 0;
    for (const sheet::Range& area : areas) {
        // 0 stands for "no area seen yet", as rows count from 1. Areas 5 to 7 and 12 to 14 give
        // the span 5 to 14.
        first = first ? std::min(first, area.row1) : area.row1;
        last = std::max(last, area.row2);
    }
    // Equal when a single row is selected, and also when there is no area at all, since both are
    // then still 0.
    if (first == last) {
        ui::MsgBox(Text(7012), ui::vbExclamation);
        return std::nullopt;
    }
    const auto column = [this](int slot) { return session_.Minute.Map.GetTheColFromField(slot); };
    // Quantity, supplier and reference must be shown among the data columns, which start at 4.
    // Family and user field may be missing.
    if (column(CadQuantitySlot) < CadFirstDataColumn || column(CadSupplierSlot) < CadFirstDataColumn ||
        column(CadReferenceSlot) < CadFirstDataColumn) {
        ui::MsgBox(Text(7013), ui::vbExclamation);
        return std::nullopt;
    }
    // A field the sheet does not show reads as empty.
    const auto text = [&](int row, int slot) {
        const int col = column(slot);
        return col >= 1 ? sheet.text(row, col) : QString();
    };
    QList<cad::CandidateLine> lines;
    for (int row = first; row <= last; ++row) {
        if (sheet.rowHidden(row))
            continue;
        lines.append({sheet.number(row, column(CadQuantitySlot)), text(row, CadReferenceSlot),
                      text(row, CadSupplierSlot), text(row, CadUserFieldSlot), text(row, CadFamilySlot)});
    }
    return lines;
}

std::optional<QList<cad::CandidateLine>> CadExportPart::TaskLines() const
{
    const QString key = session_.SheetTaskKey();
    const dao::Database& database = session_.WPRObject;
    // Reads the selected task and what lies below it: all keys that share its used levels, in key
    // order, so the task itself must come first. The check below relies on that order.
    dao::Recordset tasks = database.OpenRecordset(
        QStringLiteral("SELECT WPRIndex, WPRPosOnScreen, WPRInternalQuantity, WPRIsAnOption FROM WordProc "
                       "WHERE WPRIndex >= ? AND substr(WPRIndex, 1, ?) = ? ORDER BY WPRIndex, WPRPosOnScreen"),
        QVariantList{key, CadBranchPrefix(key).size(), CadBranchPrefix(key)}, dao::dbOpenSnapshot);
    if (key.size() != CadKeyLength || tasks.EOF_() || tasks(0).Value().toString() != key) {
        ui::Beep();
        return std::nullopt;
    }
    const bool option = tasks(3).Value().toInt() != 0;
    // An option that has tasks below it cannot be exported; an option without any can.
    if (option && session_.Tree.hasChildren(tasks(1).Value().toInt())) {
        ui::MsgBox(Text(7690), ui::vbExclamation, Text(7691));
        return std::nullopt;
    }
    QList<cad::CandidateLine> lines;
    for (; !tasks.EOF_(); tasks.MoveNext()) {
        // Only tasks without children contribute lines; a parent's quantity is not multiplied into
        // them here.
        if (session_.Tree.hasChildren(tasks(1).Value().toInt()))
            continue;
        // A minute line of 3 pieces in a task of quantity 4 gives 12. A selected option counts
        // once instead, so the same line gives 3.
        const double taskQuantity = option ? 1.0 : tasks(2).Value().toDouble();
        dao::Recordset minute = database.OpenRecordset(
            QStringLiteral("SELECT LineNumber, Quantity, Reference, Supplier, UserDefinedField, Familly FROM Minute "
                           "WHERE TaskIndex = ? AND LineNumber >= 1 ORDER BY LineNumber"),
            QVariantList{tasks(0).Value()}, dao::dbOpenSnapshot);
        // A minute without its line 1 gives no line.
        if (!minute.EOF_() && minute(0).Value().toInt() == 1)
            for (; !minute.EOF_(); minute.MoveNext())
                lines.append({minute(1).Value().toDouble() * taskQuantity, CadText(minute(2).Value()),
                              CadText(minute(3).Value()), CadText(minute(4).Value()), CadText(minute(5).Value())});
        minute.Close();
    }
    tasks.Close();
    return lines;
}

} // namespace estimatewindow
