// The management window's user values (tab 3): the list workbook built from the base's
// definitions, the quotation's fields written into it and its recorded values stored.
#include "management/GestionForm.h"

#include "management/ManagedEstimate.h"
#include "management/ManagementBase.h"
#include "management/QuotationData.h"
#include "management/UserValuesBook.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace management {

using startup::Text;

namespace {

constexpr int kListTab = 3;

// The state as the list names it: the first version, then the later ones by letters from A.
QString StateText(int state)
{
    // The order of the tests matters: the closed state lies above the version states, so it has to
    // be caught before the letter is worked out. State 2 takes the letters of index 0 and state 3
    // those of index 1, which is why 2 is subtracted.
    if (state < 1)
        return Text(5031);
    if (state == 1)
        return Text(3648);
    if (state >= ClosedState)
        return Text(1134);
    return NameOfVersion(state - 2).letters;
}

} // namespace

// Leaves the tab hidden when the table has no definitions or when no row of the list is recorded.
// RecordUserValues tests that visibility, so hiding the tab also stops the values being written.
void GestionForm::BuildList(const dao::Database& definitions, const QString& table, const UserValueArray& values)
{
    // A list already built is replaced, not refilled. The view is given the new workbook first,
    // because the assignment to list_ destroys the old one it was showing.
    if (list_->Ready()) {
        auto fresh = std::make_unique<UserValuesBook>();
        F1Book1->setWorkbook(&fresh->Workbook());
        list_ = std::move(fresh);
    }
    const std::optional<ListColumnDefs> defs = ReadListColumnDefs(definitions, table);
    if (!defs) {
        SSTab1->setTabVisible(kListTab, false);
        return;
    }
    list_->Build(*defs, values);
    list_->ApplyEstimateVariables(estimate_.EstimateVariables());
    F1Book1->setRow(2);
    F1Book1->setCol(UserValuesBook::ValueColumn);
    SSTab1->setTabVisible(kListTab, list_->HasRecordedRows());
}

void GestionForm::ShowBaseUserValues()
{
    if (!list_->Ready())
        return;
    // The base is read before anything is applied, so a failed read leaves the list as it was. The
    // error number is dropped and the user is not told.
    dao::ErrorNumberOf([&] { list_->ApplyBaseValues(ReadQuotationUserValues(*base_, GestionDevisNumber)); });
}

void GestionForm::WriteStandardFieldsToListSheet()
{
    // The fields are numbered from 1; element 0 stays an invalid QVariant.
    std::array<QVariant, 15> fields;
    fields[1] = GestionDevisNumber;
    fields[2] = Client[6]->text().trimmed();
    fields[3] = Client[0]->text().trimmed();
    fields[4] = Devis[2]->text().trimmed();
    fields[5] = Devis[0]->text().trimmed();
    // Box 2 holds the date and box 0 its time. An untouched mask gives no date, which goes into
    // the list as 0.
    const std::optional<QDateTime> delayed =
        MaskEdBox[2]->displayText() == EmptyDateMask
            ? std::nullopt
            : ReadMaskedDateTime(MaskEdBox[2]->displayText(), MaskEdBox[0]->displayText());
    fields[6] = delayed ? DaySerial(*delayed) : 0.0;
    fields[7] = estimate_.TotalExcludingVat();
    fields[8] = estimate_.MasterCurrency().trimmed().toUpper();
    if (Option1[0]->isChecked() || Option1[1]->isChecked() || Option1[2]->isChecked())
        fields[9] = Text(Option1[0]->isChecked() ? 2348 : Option1[1]->isChecked() ? 2969 : 5287);
    else
        fields[9] = QString();
    fields[10] = StateText(CurrentGestionState);
    fields[11] = ProjectKind->currentText().trimmed();
    fields[12] = WhoQuote->currentText().trimmed();
    fields[13] = WhoManage->currentText().trimmed();
    // A price that cannot be read counts as 0.
    fields[14] = ReadPriceText(Devis[1]->text()).value_or(0);
    list_->WriteStandardFields(fields);
}

void GestionForm::F1Book1_MouseDown(int button)
{
    if (button != sheet::SheetView::RightButton)
        return;
    listShowsAllRows_ = !listShowsAllRows_;
    list_->ShowAllRows(listShowsAllRows_);
    F1Book1->setRow(1);
    F1Book1->setCol(1);
    F1Book1->setFocus();
}

void GestionForm::F1Book1_SelChange()
{
    // Hidden before any test, so each early return leaves no list standing over a cell it does not
    // belong to.
    ExtendCombo->hide();
    if (!F1Book1->isVisible())
        return;
    const sheet::Selection& selection = F1Book1->sheet().selection();
    const sheet::Range& area = selection.areas.front();
    if (selection.areas.size() != 1 || area.col1 != UserValuesBook::ValueColumn ||
        area.col2 != UserValuesBook::ValueColumn || (area.row1 & area.row2) == 0)
        return;
    const int row = selection.active.row;
    const QStringList choices = list_->ChoicesAt(row);
    if (choices.isEmpty())
        return;
    int x = 0, y = 0, width = 0, height = 0;
    F1Book1->RangeToTwips(row, UserValuesBook::ValueColumn, row, UserValuesBook::ValueColumn, x, y, width, height);
    const QPoint cell(ui::TwipsToPixelsX(x), ui::TwipsToPixelsY(y));
    // A cell that is hidden or scrolled out of view has no place to put the list over.
    if (height <= 0 || F1Book1->sheet().rowHidden(row) || !F1Book1->rect().contains(cell)) {
        F1Book1->setFocus();
        return;
    }
    // Refilling the list changes its current index. With its signals blocked, that cannot pass for
    // a user's choice and be entered into the cell.
    const QSignalBlocker quiet(ExtendCombo);
    // The cell's position is relative to the sheet view, so the view's own corner is added to get
    // the position in its parent.
    ExtendCombo->move(F1Book1->geometry().topLeft() + cell);
    ExtendCombo->clear();
    ExtendCombo->addItems(choices);
    const QString value = F1Book1->sheet().text(row, UserValuesBook::ValueColumn).trimmed();
    // A value that is not among the choices gives index -1, so the list shows nothing selected
    // instead of a wrong choice.
    ExtendCombo->setCurrentIndex(ExtendCombo->findText(value));
    ExtendCombo->show();
    ExtendCombo->raise();
    F1Book1->setFocus();
}

void GestionForm::ExtendCombo_Click()
{
    sheet::Sheet& data = F1Book1->sheet();
    const sheet::CellRef active = data.selection().active;
    if (!data.canEdit(active.row, active.col))
        return;
    data.setEntry(active.row, active.col, ExtendCombo->currentText().trimmed());
    // Recalculated at once so that formulas depending on the cell follow the new choice.
    list_->Workbook().recalc();
    F1Book1->setFocus();
}

void GestionForm::RecordUserValues()
{
    if (!SSTab1->isTabVisible(kListTab) || !list_->Ready())
        return;
    // Marked before the state is tested, so the estimate counts as changed even when nothing goes
    // into the base.
    estimate_.MarkChanged();
    // A quotation not recorded yet has no record to take the values.
    if (CurrentGestionState < 1)
        return;
    // Any error raised before the Commit skips it and comes back as a number, which is told to the
    // user below.
    const int error = dao::ErrorNumberOf([&] {
        ImmediateTransaction transaction(*base_);
        WriteQuotationUserValues(*base_, GestionDevisNumber, list_->RecordedValues());
        transaction.Commit();
    });
    if (error != 0)
        ui::MsgBox(Text(3270), ui::vbExclamation);
}

} // namespace management
