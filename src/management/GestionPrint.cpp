// The management window as its printout reads it: the quotation, the tab shown and the
// versions stepped through by the window's own buttons.
#include "management/GestionForm.h"
#include "management/GestionWindow.h"
#include "management/ManagedEstimate.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace management {

namespace {

// Presents the live window through the GestionWindow interface. It copies nothing at construction
// except the three list names. Widgets are read and buttons driven at each call, so it must not
// outlive the form it refers to.
class GestionFormRecord final : public GestionWindow {
public:
    GestionFormRecord(GestionForm& form, const std::array<QString, 3>& listNames) : form_(form), names_(listNames) {}

    int RevisionShown() const override { return form_.RevisionShown; }
    int LastAvailableRevision() const override { return form_.LastAvailableRevision; }
    // Stepping runs the form's own handler, so it also stores the fields shown into the estimate
    // and moves the window itself to the other revision.
    void Command7_Click() override { form_.Command7_Click(); }
    void Command8_Click() override { form_.Command8_Click(); }
    // Takes the texts of the revision shown at this moment. After a step with Command7_Click or
    // Command8_Click it has to be called again.
    RevisionValues Revision() const override
    {
        RevisionValues r;
        r.Label5 = form_.Label5->text();
        r.PrixVente = form_.PrixVente->text();
        for (std::size_t i = 0; i < 4; ++i) {
            r.Variante[i] = form_.Variante[i]->text();
            r.VarText[i] = form_.VarText[i]->text();
        }
        r.Currency0 = form_.Currency0->text();
        r.WhoQuote = form_.WhoQuote->currentText();
        r.DateEmission = form_.DateEmission->displayText();
        r.TimeEmission = form_.TimeEmission->displayText();
        r.Chrono = form_.Chrono->text();
        r.Comments = form_.Comments->toPlainText();
        return r;
    }
    const QuotationRecord& Quotation() const override
    {
        // The one mutable record is refilled at each call and returned by reference, so a
        // reference kept from an earlier call shows the newer values.
        QuotationRecord& q = record_;
        q.CurrentGestionState = form_.CurrentGestionState;
        q.GestionDevisNumber = form_.GestionDevisNumber;
        q.Tab1Singular = names_[0];
        q.Tab2Singular = names_[1];
        q.Tab3Singular = names_[2];
        for (std::size_t i = 0; i < 3; ++i)
            q.Devis[i] = form_.Devis[i]->text();
        q.Devis[3] = form_.Devis3->toPlainText();
        q.ProjectKind = form_.ProjectKind->currentText();
        q.Currency1 = form_.Currency1->text();
        for (std::size_t i = 0; i < 4; ++i)
            q.MaskEdBox[i] = form_.MaskEdBox[i]->displayText();
        for (std::size_t i = 0; i < 9; ++i)
            q.Client[i] = form_.Client[i]->text();
        q.Sex = form_.Sex->currentText();
        // Button 0 needs no test: when neither 1 nor 2 is checked the outcome is 0.
        q.Option1 = form_.Option1[1]->isChecked() ? 1 : form_.Option1[2]->isChecked() ? 2 : 0;
        q.WinPrice = form_.WinPrice->text();
        q.Currency2 = form_.Currency2->text();
        q.AttribDate = form_.AttribDate->displayText();
        q.LastComments = form_.LastComments->toPlainText();
        return q;
    }
    int CurrentTab() const override { return form_.SSTab1->currentIndex(); }
    void SetCurrentTab(int tab) override { form_.SSTab1->setCurrentIndex(tab); }
    bool RecordButtonEnabled() const override { return form_.Command1[0]->isEnabled(); }

private:
    GestionForm& form_;
    std::array<QString, 3> names_;
    mutable QuotationRecord record_;
};

} // namespace

void GestionForm::PrintRecord()
{
    // The adapter lives on the stack for this call only, so PrintManagementRecord must be done
    // with it when it returns.
    GestionFormRecord record(*this, {estimate_.ListName(1), estimate_.ListName(2), estimate_.ListName(3)});
    estimate_.PrintManagementRecord(record);
    CommonEnding(nullptr);
}

} // namespace management
