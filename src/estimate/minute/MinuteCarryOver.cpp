/*
 * Copies chosen values of one minute line into the lines of the estimate that agree with it on
 * chosen key fields. The dialog keeps at least one key ticked and locks the value box that goes
 * with each ticked key. On OK, CarryOver reads values and keys from MCloneRecordset once, walks
 * TableRecordset to rewrite the matching lines, then marks the header lines of the touched tasks
 * for recalculation. A busy flag keeps the dialog open during that walk, since it lets user events
 * run.
 */
#include "estimate/minute/MinuteCarryOver.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <set>

namespace minute {

using startup::Text;

namespace {

// Index of the last value box, which stands for all the user columns together and so has no row in
// CarriedValues.
constexpr int UserColumnsValue = 16;
constexpr int ProgressStep = 7;
const QString RecalcMark = QStringLiteral("RECALC!");

// `caption` is a text number for Text(), `field` the index used on both recordsets, and `text`
// tells that the value is trimmed before it is written.
struct CarriedValue {
    int caption;
    int field;
    bool text;
};
// The order is that of the boxes in SSCheck1, and CarryKeys refers to these positions: a row added
// or moved here requires its `value` indexes to be adjusted.
constexpr std::array<CarriedValue, ReportData::ValueCount - 1> CarriedValues{{
    {4197, SlotDescription, true},
    {3743, SlotUnit, true},
    {3929, SlotQuantity, false},
    {4256, SlotPricePerUnit, false},
    {3909, SlotLocalDouble, false},
    {4304, SlotSupplyKind, false},
    {3941, SlotPriceOff, false},
    {4064, SlotCoeffOnPrice, false},
    {4297, SlotTimePerUnit, false},
    {4306, SlotTimeKind, false},
    {4065, SlotCoeffOnTime, false},
    {3934, SlotReference, true},
    {4105, SlotSupplier, true},
    {3863, SlotFamilly, true},
    {4020, SlotUserDefinedField, true},
    {4252, SlotFreeDouble2, false},
}};

struct CarryKey {
    int caption;
    int field;
    int value; // the value box locked with it
};
// For example, the reference key locks box 11, which is the SlotReference row of CarriedValues.
constexpr std::array<CarryKey, ReportData::KeyCount> CarryKeys{{
    {4015, SlotDescription, 0},
    {4017, SlotReference, 11},
    {4012, SlotSupplier, 12},
    {4013, SlotFamilly, 13},
    {4022, SlotUserDefinedField, 14},
}};

// The user number fields shown in the minute sheet whose caption does not begin with "[".
std::vector<int> CarriedUserFields(MinuteStoreWindow& window)
{
    const ColumnMap& map = window.MinuteState().Map;
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(window.MinuteSlot())];
    std::vector<int> fields;
    // Walks the sheet's column map rather than the field list, so a user field absent from the map
    // is not carried.
    for (int column = FirstFieldColumn; column < MapColumnCount; ++column) {
        const int field = map.ColumnContentCodes[std::size_t(column)];
        if (field >= startup::FirstUserColumnSlot && field < startup::MinuteFieldCount &&
            !defs[std::size_t(field)].ShownFieldName.startsWith(QLatin1Char('[')))
            fields.push_back(field);
    }
    return fields;
}

} // namespace

ReportData::ReportData(MinuteStoreWindow& window, QWidget* parent) : QDialog(parent), window_(window)
{
    setWindowTitle(Text(5829));
    auto* layout = new QVBoxLayout(this);
    SSFrame1[0] = new QGroupBox(Text(1058), this);
    SSFrame1[1] = new QGroupBox(Text(5824), this);
    auto* keys = new QVBoxLayout(SSFrame1[0]);
    for (int i = 0; i < KeyCount; ++i) {
        SSCheck[i] = new QCheckBox(Text(CarryKeys[std::size_t(i)].caption), SSFrame1[0]);
        keys->addWidget(SSCheck[i]);
        connect(SSCheck[i], &QCheckBox::clicked, this, [this, i] { SSCheck_Click(i); });
    }
    // The exact-comparison box sits after the keys in the same array. It has no click handler, and
    // the loops over keys stop before it.
    SSCheck[KeyCount] = new QCheckBox(Text(6285), SSFrame1[0]);
    keys->addWidget(SSCheck[KeyCount]);
    auto* values = new QGridLayout(SSFrame1[1]);
    for (int i = 0; i < ValueCount; ++i) {
        const int caption = i < UserColumnsValue ? CarriedValues[std::size_t(i)].caption : 4346;
        SSCheck1[i] = new QCheckBox(Text(caption), SSFrame1[1]);
        // Nine boxes to a grid column: box 8 ends the first column and box 9 starts the second at
        // row 0.
        values->addWidget(SSCheck1[i], i % 9, i / 9);
    }
    layout->addWidget(SSFrame1[0]);
    layout->addWidget(SSFrame1[1]);
    Label1 = new QLabel(Text(4890), this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setStyleSheet(QStringLiteral("color: red"));
    for (QLabel* label : {Label1, Label2, Label3})
        layout->addWidget(label);
    Label1->hide();
    Label2->hide();
    Command1 = new QPushButton(Text(460), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
    SSCheck1[UserColumnsValue]->setChecked(false);
    SSCheck1[UserColumnsValue]->setEnabled(window.MinuteState().Map.ThereAreAddedColsInODBC);
    SSCheck[0]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand to lock the description's
    // value box.
    SSCheck_Click(0);
}

void ReportData::SSCheck_Click(int index)
{
    // `index` must be below KeyCount, as the exact-comparison box has no entry in CarryKeys.
    QCheckBox* value = SSCheck1[CarryKeys[std::size_t(index)].value];
    if (SSCheck[index]->isChecked()) {
        // A matching line already agrees on the key, so its value is written along with it;
        // without the exact comparison this also gives the line the source's letter case.
        value->setChecked(true);
        value->setEnabled(false);
        return;
    }
    // Without a key every line would match, so unticking the last one brings the description key
    // back.
    if (std::none_of(SSCheck, SSCheck + KeyCount, [](const QCheckBox* key) { return key->isChecked(); })) {
        ui::MsgBox(Text(3174), ui::vbExclamation);
        SSCheck[0]->setChecked(true);
        SSCheck_Click(0);
        return;
    }
    value->setEnabled(true);
}

void ReportData::Command1_Click()
{
    if (std::none_of(SSCheck, SSCheck + KeyCount, [](const QCheckBox* key) { return key->isChecked(); })) {
        ui::MsgBox(Text(1147), ui::vbCritical);
        return;
    }
    // Matching without the description can reach lines that describe something else, so the user
    // must confirm, with No as the default button.
    if (!SSCheck[0]->isChecked() && ui::MsgBox(Text(2667) + QStringLiteral("\r\n\r\n") + Text(1112),
                                               ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) != ui::vbYes)
        return;
    // CarryOver lets events run, so from here reject and closeEvent refuse to close the dialog
    // until the flag is cleared.
    busy_ = true;
    try {
        CarryOver();
    } catch (const std::exception& error) {
        ui::MsgBox(QString::fromUtf8(error.what()), ui::vbCritical);
    }
    busy_ = false;
    // The source line matches its own keys and is counted too, so it is taken off: 5 lines written
    // are shown as 4. The maximum keeps the figure at 0 when nothing was written.
    Label3->setText(Text(4492) + QLatin1Char(' ') + QString::number(std::max(0, linesChanged_ - 1)));
    // Leaves the result readable for a moment before the dialog closes.
    ui::WaitSeconds(1);
    accept();
}

void ReportData::CarryOver()
{
    MinuteSheetState& state = window_.MinuteState();
    dao::Recordset& source = state.MCloneRecordset;
    dao::Recordset& table = state.TableRecordset;
    const bool exact = SSCheck[KeyCount]->isChecked();
    // Values are read before the walk, so every matching line receives the same ones whatever the
    // walk rewrites.
    std::vector<std::pair<int, QVariant>> written;
    for (int i = 0; i < UserColumnsValue; ++i)
        if (SSCheck1[i]->isChecked()) {
            const CarriedValue& v = CarriedValues[std::size_t(i)];
            const QVariant value = source(v.field).Value();
            written.emplace_back(v.field, v.text ? QVariant(value.toString().trimmed()) : value);
        }
    if (SSCheck1[UserColumnsValue]->isChecked())
        for (const int field : CarriedUserFields(window_))
            written.emplace_back(field, source(field).Value());
    std::vector<std::pair<int, QString>> keys;
    for (int i = 0; i < KeyCount; ++i)
        if (SSCheck[i]->isChecked()) {
            // Keys are trimmed even for the exact comparison, which differs only in respecting
            // case. An empty key is still a key: it matches the lines where that field is blank.
            const QString key = source(CarryKeys[std::size_t(i)].field).Value().toString().trimmed();
            keys.emplace_back(CarryKeys[std::size_t(i)].field, exact ? key : key.toUpper());
        }
    for (QGroupBox* frame : SSFrame1)
        frame->hide();
    for (QPushButton* button : {Command1, Command2}) {
        button->setEnabled(false);
        button->hide();
    }
    // The walk and the seeks below move the current record of a recordset shared with the window,
    // so its place is kept and restored at the end.
    const QByteArray kept = table.Bookmark();
    const int total = table.RecordCount();
    Label1->show();
    Label2->show();
    Label2->setText(QStringLiteral("0/%1").arg(total));
    // A set, so that a task with many changed lines has its header handled once, after the walk.
    std::set<QString> touched;
    int counted = 0;
    linesChanged_ = 0;
    ui::EventPacer events(ui::EventPacer::ProgressDrawnEveryMs);
    for (table.MoveFirst(); !table.EOF_(); table.MoveNext()) {
        // Header lines are counted as well, as the total includes them; the label is refreshed
        // every seventh record.
        if (++counted % ProgressStep == 0) {
            Label2->setText(QStringLiteral("%1/%2").arg(counted).arg(total));
            events.LetEventsRun();
        }
        // Header lines keep their totals and their recalculation mark.
        if (table("LineNumber").Value().toInt() == 0)
            continue;
        // All ticked keys must agree; one difference leaves the line untouched.
        const bool matches = std::all_of(keys.begin(), keys.end(), [&](const auto& key) {
            const QString own = table(key.first).Value().toString().trimmed();
            return (exact ? own : own.toUpper()) == key.second;
        });
        if (!matches)
            continue;
        table.Edit();
        for (const auto& [field, value] : written)
            table(field).setValue(value);
        table.Update();
        touched.insert(table("TaskIndex").Value().toString());
        ++linesChanged_;
    }
    bool allMarked = false;
    for (const QString& key : touched) {
        table.Seek("=", {key, 0});
        // A task without a header has nowhere to carry its mark, so all headers of the estimate
        // are marked instead, once at most.
        if (table.NoMatch()) {
            if (!allMarked)
                window_.MinuteDatabase().Execute(
                    QStringLiteral("UPDATE Minute SET Unit = 'RECALC!' WHERE LineNumber = 0"));
            allMarked = true;
            continue;
        }
        // A header already marked needs neither a second write nor another call to
        // MarkTaskForRecalculation.
        if (table("Unit").Value().toString() == RecalcMark)
            continue;
        table.Edit();
        table("Unit").setValue(RecalcMark);
        table.Update();
        window_.MarkTaskForRecalculation(key);
    }
    // Follows the marking of all headers, done once after the loop however many tasks lacked
    // theirs.
    if (allMarked)
        window_.WriteRecalcInAllWPRRecords();
    Label2->setText(QStringLiteral("%1/%1").arg(total));
    QCoreApplication::processEvents();
    if (!kept.isEmpty())
        table.setBookmark(kept);
}

void ReportData::reject()
{
    // Cancel and the Escape key both come through here, so neither can interrupt a running walk.
    if (!busy_)
        QDialog::reject();
}

void ReportData::closeEvent(QCloseEvent* event)
{
    if (busy_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace minute
