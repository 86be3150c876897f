// A CAD parts list (.n2) read into the open minute: one line per part at the
// active line, filled, recalculated, selected and looked up in the article
// bases; one Undo takes it away.
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "exchange/SchemelectPartsList.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

namespace estimatewindow {

using startup::Text;
using namespace detail;

namespace {

constexpr int DescriptionSlot = 2;
constexpr int FirstFreeColumn = 4;
constexpr int MinuteLineLimit = 9999;
constexpr int CannotOpenFileText = 3272;
constexpr int ErrorNumberText = 2535;

// The parts list the user picks; empty on Cancel.
QString ChoosePartsList()
{
    ui::FileDialogRequest request;
    request.title = Text(7020);
    request.filter = QStringLiteral("Fichiers Schemelect (*.n2)|*.n2");
    request.defaultSuffix = QStringLiteral("N2");
    startup::StartOpenDialogAt(request, QString());
    const QStringList chosen = ui::GetOpenFileNames(request);
    return chosen.isEmpty() ? QString() : chosen.front();
}

// Writes the parts into the lines from `first` of task `key`; the text of the last failure, empty when none.
QString FillPartsLines(const dao::Database& estimate, const QString& key, int first,
                       const QList<exchange::PartsListLine>& parts)
{
    QString failure;
    dao::Recordset lines = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    for (int i = 0; i < parts.size(); ++i) {
        const exchange::PartsListLine& part = parts[i];
        try {
            lines.Seek("=", {key, first + i});
            if (lines.NoMatch())
                continue;
            lines.Edit();
            if (part.quantity)
                lines(QStringLiteral("Quantity")).setValue(*part.quantity);
            lines(QStringLiteral("Supplier")).setValue(part.supplier);
            lines(QStringLiteral("Reference")).setValue(part.reference);
            if (!part.description.isEmpty())
                lines(QStringLiteral("Description")).setValue(part.description);
            lines.Update();
        } catch (const std::exception& error) {
            // The engine's own wording stays out of the message: its number only.
            const auto* dbError = dynamic_cast<const dao::Error*>(&error);
            failure = Text(ErrorNumberText) + QLatin1Char(' ') + QString::number(dbError ? dbError->Number() : 0);
            Quietly([&] { lines.CancelUpdate(); });
        }
    }
    lines.Close();
    return failure;
}

} // namespace

void MinuteToolsPart::ImportSchemelectPartsList()
{
    if (selection_.OnLineZero())
        return;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const auto refuse = [this](int text, int icon) {
        ui::MsgBox(Text(text), icon);
        window_.GiveFocusTOActiveControl();
    };
    const sheet::Selection& selection = sheet.selection();
    if (!selection.areas.empty() && selection.areas.front().row1 != selection.areas.front().row2)
        return refuse(7018, ui::vbExclamation);
    if (session_.Minute.Map.GetTheColFromField(DescriptionSlot) < FirstFreeColumn)
        return refuse(7019, ui::vbExclamation);
    const QString path = ChoosePartsList();
    if (path.isEmpty())
        return;
    // The file is read whole before the minute changes: an unreadable one changes nothing.
    const std::optional<QList<exchange::PartsListLine>> parts = exchange::ReadPartsList(path);
    if (!parts) {
        ui::MsgBox(Text(CannotOpenFileText) + QLatin1Char(' ') + path, ui::vbCritical);
        window_.GiveFocusTOActiveControl();
        return;
    }
    const int count = int(parts->size());
    MinuteView().SetLastLineInMinute();
    if (count + session_.Minute.LastLineInMinute + 1 > MinuteLineLimit)
        return refuse(7021, ui::vbCritical);
    if (count == 0)
        return;
    ui::BusyCursor busy;
    const QString key = session_.Minute.TaskCurrentlyOpen;
    const int first = MinuteView().CurrentMinuteLine();
    session_.Minute.MinuteInErrorCalc = true;
    minute::InsertLinesFromHere(session_.WPRObject, key, first, count);
    const QString failure = FillPartsLines(session_.WPRObject, key, first, *parts);
    MinuteView().SetLastLineInMinute();
    MinuteView().MinuteRecalcTask();
    if (!failure.isEmpty())
        ui::MsgBox(failure, ui::vbCritical);
    SelectImportedLines(key, first, count);
    // Known parts take their data and prices from the article bases.
    ReplaceSelectedLinesFromBases(false, false);
    window_.SetNeedToSave();
    window_.Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    window_.GiveFocusTOActiveControl();
}

void MinuteToolsPart::SelectImportedLines(const QString& key, int first, int count)
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int row = SearchRowOfLine(sheet, key, first);
    if (row < 1)
        return;
    const int column = session_.Minute.Map.GetTheColFromField(DescriptionSlot);
    sheet.setSelection(sheet::Range::rows(row, row + count - 1));
    sheet.setActiveCell(row, column);
    MinuteView().AssignSelLines();
}

} // namespace estimatewindow
