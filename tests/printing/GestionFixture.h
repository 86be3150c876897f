// A quotation-management window reduced to its record: a quotation with its client and
// outcome, and lettered revisions stepped one at a time.
#pragma once

#include "management/GestionWindow.h"

#include <vector>

namespace printingtest {

// Holds all its state in memory: tests write the public fields directly, while the code under test
// reads them back through the overrides.
class FakeGestionWindow : public management::GestionWindow {
public:
    // `revisions` revisions, A, B, C..., the last one shown, on tab 0.
    explicit FakeGestionWindow(int revisions)
    {
        // Index 0 gives revision A priced 1000,00 and index 2 gives C priced 1002,00, so a page's
        // letter and price both tell which revision it came from.
        for (int k = 0; k < revisions; ++k) {
            management::RevisionValues revision;
            revision.Label5 = QString(QChar(u'A' + k));
            revision.PrixVente = QString::number(1000 + k) + QStringLiteral(",00");
            revision.Currency0 = QStringLiteral("EUR");
            revision.WhoQuote = QStringLiteral("Martin");
            revision.Comments = QStringLiteral("Comments of ") + revision.Label5;
            revisions_.push_back(revision);
        }
        // Revision() indexes the list with this value unchecked, so a form built with 0 revisions,
        // where it is -1, must not be asked for one.
        shown_ = revisions - 1;
        // Tests overwrite this afterwards to make the state disagree with the number of revisions.
        record.CurrentGestionState = revisions;
        record.Devis = {QStringLiteral("Electrical fitting of the school"), QStringLiteral("15000,00"),
                        QStringLiteral("Q-2026-017"), QStringLiteral("Second floor first")};
        record.Client[0] = QStringLiteral("Town of Lurette");
        record.Client[6] = QStringLiteral("C042");
    }

    const management::QuotationRecord& Quotation() const override { return record; }
    int CurrentTab() const override { return tab; }
    void SetCurrentTab(int value) override { tab = value; }
    bool RecordButtonEnabled() const override { return recordEnabled; }
    int RevisionShown() const override { return shown_; }
    int LastAvailableRevision() const override { return int(revisions_.size()); }
    void Command7_Click() override
    {
        if (shown_ > 0)
            --shown_;
    }
    void Command8_Click() override
    {
        // Stepping at the last revision changes nothing: with three revisions, index 2 stays 2.
        if (shown_ < LastAvailableRevision() - 1)
            ++shown_;
    }
    management::RevisionValues Revision() const override { return revisions_[std::size_t(shown_)]; }

    void ShowRevision(int index) { shown_ = index; }
    // Gives a reference for editing a revision in place, whereas Revision() hands out a copy.
    management::RevisionValues& RevisionAt(int index) { return revisions_[std::size_t(index)]; }

    management::QuotationRecord record;
    int tab = 0;
    bool recordEnabled = false;

private:
    std::vector<management::RevisionValues> revisions_;
    int shown_ = 0;
};

} // namespace printingtest
