// The quotation-management window (GestionForm) as the rest of the program reads it: the
// record of one quotation as its tabs show it, the tab shown, and the revisions, one shown
// at a time. Only what the management-record listing reads is here; the window and its
// database come with the quotation management.
#pragma once

#include <QString>

#include <array>

namespace management {

// The values of the revision shown on tab 1, as typed or shown in its controls.
struct RevisionValues {
    QString Label5; // the revision letter
    QString PrixVente;
    std::array<QString, 4> Variante; // Variante1 to Variante4
    std::array<QString, 4> VarText;  // VarText1 to VarText4
    QString Currency0;
    QString WhoQuote;
    QString DateEmission;
    QString TimeEmission;
    QString Chrono;
    QString Comments;
};

// The quotation and its client (tab 0) and its outcome (tab 2), as shown in their controls.
struct QuotationRecord {
    int CurrentGestionState = 0;   // 0 not recorded, 1 to 9998 revisions recorded, 9999 closed
    double GestionDevisNumber = 0; // the quotation's key: its creation, a day serial
    QString Tab1Singular;          // the label of who quotes
    QString Tab2Singular;          // a label of the outcome page
    QString Tab3Singular;          // the label of the project kind
    std::array<QString, 4> Devis;  // 0 title, 1 amount, 2 number, 3 comment
    QString ProjectKind;
    QString Currency1;
    // "dd.mm.yyyy" and "hh:nn" masks: 1 and 3 the first date and time, 2 and 0 the second.
    std::array<QString, 4> MaskEdBox;
    std::array<QString, 9> Client; // 0 company, 1 street, 2 contact, 3 phone, 4 fax, 5 e-mail,
                                   // 6 client number, 7 postcode, 8 town
    QString Sex;                   // the contact's civility
    int Option1 = 0;               // the outcome option selected: 0 no result yet, 1 won, 2 the third
    QString WinPrice;
    QString Currency2;
    QString AttribDate;
    QString LastComments;
};

// The revisions of the quotation, one shown at a time.
class RevisionIterator {
public:
    virtual ~RevisionIterator();
    // The revision shown, from 0, and the number of revisions.
    virtual int RevisionShown() const = 0;
    virtual int LastAvailableRevision() const = 0;
    // Show the previous (next) revision; at the first (last) one the shown revision stays.
    virtual void Command7_Click() = 0;
    virtual void Command8_Click() = 0;
    virtual RevisionValues Revision() const = 0;
};

class GestionWindow : public RevisionIterator {
public:
    virtual const QuotationRecord& Quotation() const = 0;
    // SSTab1: 0 the quotation and client, 1 the revisions, 2 the outcome.
    virtual int CurrentTab() const = 0;
    virtual void SetCurrentTab(int tab) = 0;
    // Command1(0), the record button: enabled while something is left to record.
    virtual bool RecordButtonEnabled() const = 0;
};

} // namespace management
