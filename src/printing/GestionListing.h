// The management record of a quotation drawn at fixed positions in twips: page A the
// quotation and its client, page B one revision, page C the outcome.
#pragma once

#include "management/GestionWindow.h"

#include <QString>

#include <memory>
#include <vector>

class QDateTime;
class QPrinter;

namespace printing {
class TwipsCanvas;
}

namespace reports {

enum class GestionPageKind { Quotation, Revision, Outcome };

struct GestionPage {
    GestionPageKind Kind = GestionPageKind::Quotation;
    management::RevisionValues Revision; // page B: the revision it shows
};

// The choices of PrintGestion, by element of its Options.
enum GestionPagesChoice : int { TabShownPage = 0, QuotationAndOutcome = 1, QuotationAndRevisions = 2, AllPages = 3 };

// The pages one click prints for `choice`, in order. Steps `form` through its revisions and
// tabs and leaves it where the printout ends. Revisions on a quotation never recorded are
// refused with a warning, and no page.
std::vector<GestionPage> GestionPageSequence(management::GestionWindow& form, int choice);

// Where the pages of one click go, one after the other.
class GestionPageSink {
public:
    virtual ~GestionPageSink() = default;
    // The canvas of the next page; null when the printer failed.
    virtual printing::TwipsCanvas* BeginPage() = 0;
    // False when the printer failed.
    virtual bool EndPage() = 0;
    virtual bool Finish() = 0;
};

// A4 portrait pages on `printer`: each page a print job of its own, as each sheet of the
// record stands alone; into a PDF file, the pages of the click follow one another in it.
std::unique_ptr<GestionPageSink> OpenGestionPrinter(QPrinter& printer);

// The lines of a wrapped field, at most `maxLines`, each at most 8000 twips wide in the
// value font: cut before the last blank from the 20th character on, else at the last
// character that fits. The blank of a cut and the line breaks are not printed.
std::vector<QString> WrapGestionField(const QString& text, int maxLines);

// Draws one page: frame, titles, small texts with `pageNumber`, the time it was printed and
// `estimateFile`, and the page's labels and values.
void DrawGestionPage(printing::TwipsCanvas& canvas, const management::QuotationRecord& record, const GestionPage& page,
                     int pageNumber, const QDateTime& printedAt, const QString& estimateFile);

// Draws `pages` numbered from 1, `copies` of each; false when the printer failed.
bool DrawGestionPages(const std::vector<GestionPage>& pages, const management::QuotationRecord& record,
                      const QString& estimateFile, int copies, GestionPageSink& sink);

} // namespace reports
