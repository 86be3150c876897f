#include "estimate/minute/MinuteViewSetup.h"

#include "estimate/minute/MinuteSheetState.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"

namespace minute {

namespace {

const QString MinuteIndex = QStringLiteral("IndexOnTaskAndLine");

dao::Recordset OpenMinuteTable(const dao::Database& estimate)
{
    dao::Recordset records = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    records.setIndex(MinuteIndex);
    return records;
}

void UpgradeMinuteTable(const dao::Database& estimate)
{
    ui::MsgBox(startup::Text(1338), ui::vbInformation);
    dao::TableDef table = estimate.TableDefs()[QStringLiteral("Minute")];
    const std::pair<const char*, dao::DataType> added[] = {
        {"KSPForSupply", dao::dbSingle}, {"KSPForTime", dao::dbSingle}, {"LineSellingPrice", dao::dbDouble}};
    for (const auto& [name, type] : added) {
        dao::Field field = table.CreateField(QLatin1String(name), type);
        field.setRequired(false);
        table.Fields().Append(field);
    }
}

} // namespace

bool IsOpen(const dao::Recordset& records)
{
    try {
        records.Type();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void OpenMinuteRecordsets(const dao::Database& estimate, MinuteSheetState& state)
{
    state.MinuteRecordset = OpenMinuteTable(estimate);
    if (state.MinuteRecordset.Fields().Count() < UpgradedMinuteFieldCount) {
        state.MinuteRecordset.Close();
        UpgradeMinuteTable(estimate);
        state.MinuteRecordset = OpenMinuteTable(estimate);
    }
    state.TableRecordset = OpenMinuteTable(estimate);
    state.MCloneRecordset = state.MinuteRecordset.Clone();
    state.MCloneRecordset.setIndex(MinuteIndex);
}

void CloseMinuteForQuit(MinuteSheetState& state)
{
    for (dao::Recordset* records : {&state.MCloneRecordset, &state.MinuteRecordset})
        try {
            records->Close();
        } catch (const std::exception&) {
        }
}

} // namespace minute
