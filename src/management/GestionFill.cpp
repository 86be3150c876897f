// The management window's fields filled from elsewhere: a value added to a choice list, the
// client list, another quotation of the base, and the project monitor's file.
#include "management/GestionForm.h"

#include "database/DirectoryFiles.h"
#include "management/ClientList.h"
#include "management/ManagedEstimate.h"
#include "management/QuotationData.h"
#include "management/QuotationsList.h"
#include "management/ValueLists.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace management {

using startup::Text;

namespace {

// Qt blocks typing in a disabled box but not setText, so values copied from elsewhere pass through
// here to leave a locked box as it is.
void SetIfEnabled(QLineEdit* box, const QString& text)
{
    if (box->isEnabled())
        box->setText(text);
}

// An absent text and one the list does not hold both leave the choice unchanged; nothing is added
// to the list here.
void SelectIfListed(QComboBox* box, const std::optional<QString>& text)
{
    if (text && box->isEnabled() && box->findText(*text) >= 0)
        box->setCurrentIndex(box->findText(*text));
}

} // namespace

// `list` is 1 for who quotes, 2 for who manages and otherwise the project kind, the same numbers
// ListName takes. A base must be open, as base_ is dereferenced untested.
void GestionForm::AddValueToList(int list)
{
    QComboBox* box = list == 1 ? WhoQuote : list == 2 ? WhoManage : ProjectKind;
    const ValueList which = list == 1 ? ValueList::WhoQuote : list == 2 ? ValueList::WhoManage : ValueList::ProjectKind;
    const QString value = AddListValue(*base_, which, estimate_.ListName(list));
    if (value.isEmpty())
        return;
    box->addItem(value);
    box->setCurrentIndex(box->findText(value));
}

void GestionForm::Command2_Click()
{
    // DialogParam1 carries the choice back from the list; cleared first, it cannot pass on an
    // earlier choice when the list is closed without one. "0" counts as no choice too.
    startup::G().DialogParam1.clear();
    ClientList list(*base_, canManageCustomers_, this);
    database::RunModal(list);
    const QString number = startup::G().DialogParam1;
    if (!number.isEmpty() && number != QLatin1String("0"))
        TakeChosenClient(number);
}

void GestionForm::TakeChosenClient(const QString& number)
{
    std::optional<ClientRecord> client;
    // A failed read leaves `client` empty and the window as it was. The number box stands for the
    // whole group here, since the client boxes are enabled and disabled together.
    dao::ErrorNumberOf([&] { client = LastClientAtOrBelow(*base_, number); });
    if (client && Client[6]->isEnabled())
        ShowClient(*client, true);
}

void GestionForm::Command3_Click()
{
    // Starts as true, so a base whose quotations cannot be read is treated like one without any.
    bool empty = true;
    dao::ErrorNumberOf([&] {
        empty = base_->OpenRecordset(QStringLiteral("SELECT 1 FROM Quotation LIMIT 1"), {}, dao::dbOpenSnapshot).EOF_();
    });
    if (empty) {
        ui::MsgBox(Text(4121) + startup::Space + GestionDatabase.trimmed() + startup::Space + Text(4145),
                   ui::vbExclamation);
        return;
    }
    // The picker answers through DialogValue3 with the key of the quotation to copy; 0 means that
    // none was picked.
    startup::G().DialogValue3 = 0;
    QuotationsList picker(*base_, this);
    database::RunModal(picker);
    if (startup::G().DialogValue3 == 0)
        return;
    std::optional<CopiedQuotation> copy;
    dao::ErrorNumberOf([&] { copy = ReadQuotationToCopy(*base_, startup::G().DialogValue3); });
    if (!copy)
        return;
    SetIfEnabled(Devis[2], copy->number);
    // The currency shown is the estimate's own, not that of the quotation copied.
    Currency1->setText(estimate_.MasterCurrency().trimmed().toUpper());
    SetIfEnabled(Devis[0], copy->title);
    SetIfEnabled(Devis[1], copy->estimatedPrice);
    SetIfEnabled(MaskEdBox[1], copy->dueDate);
    SetIfEnabled(MaskEdBox[3], copy->dueTime);
    SetIfEnabled(MaskEdBox[2], copy->delayedDate);
    SetIfEnabled(MaskEdBox[0], copy->delayedTime);
    SelectIfListed(ProjectKind, copy->projectKind);
    SelectIfListed(WhoManage, copy->whoManages);
    if (Devis3->isEnabled())
        Devis3->setPlainText(copy->comments);
    // The client is taken apart from the rest, only when the quotation names one and the user
    // agrees; No is the default button, so Enter keeps the client already shown.
    if (!copy->clientNumber.trimmed().isEmpty() &&
        ui::MsgBox(Text(7311), ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(7312)) == ui::vbYes)
        TakeChosenClient(copy->clientNumber);
}

void GestionForm::Command13_Click()
{
    if (ui::MsgBox(Text(8028), ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(8029)) != ui::vbYes)
        return;
    std::array<QString, 19> values;
    if (!ReadTessalineValues(values))
        return;
    // Starts from what the window shows, so a value that ApplyTessalineValues leaves alone is
    // written back unchanged.
    ImportedQuotation imported;
    imported.number = Devis[2]->text();
    imported.title = Devis[0]->text();
    for (std::size_t i = 0; i < Client.size(); ++i)
        imported.client.Client[i] = Client[i]->text();
    imported.client.Sex = Sex->currentText();
    ApplyTessalineValues(values, base_.get(), Devis[2]->isEnabled(), imported);
    SetIfEnabled(Devis[2], imported.number);
    SetIfEnabled(Devis[0], imported.title);
    for (std::size_t i = 0; i < Client.size(); ++i)
        SetIfEnabled(Client[i], imported.client.Client[i]);
    if (Sex->isEnabled())
        Sex->setCurrentText(imported.client.Sex);
}

} // namespace management
