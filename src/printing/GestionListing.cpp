/*
 * Prints the records of a quotation as framed pages in three stages. GestionPageSequence steps the
 * form through its tabs and revisions and copies what each revision page needs, so the drawing
 * does not depend on where the form stands. DrawGestionPages then takes a canvas from the sink for
 * each copy of each page, and DrawGestionPage puts the frame and the fields on it through
 * PageDrawer. The sink decides how pages are grouped into documents: PrinterPages keeps a PDF in
 * one and sends other output page by page.
 */
#include "printing/GestionListing.h"

#include "platform/dao/Types.h"
#include "platform/printing/TwipsCanvas.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace reports {

using management::GestionWindow;
using management::QuotationRecord;
using management::RevisionValues;
using printing::TwipsCanvas;
using printing::TwipsFont;
using startup::Text;

namespace {

// In twips, 1440 to the inch: the frame is about 18.1 by 26.5 cm, which fits on an A4 page.
constexpr double RecordFrameWidth = 10275;
constexpr double RecordFrameHeight = 15000;
constexpr double LinePitch = 275;
// Values start at 2220, so a line of this width ends at 10220, short of the frame's right bar at
// 10254.
constexpr double WrapWidth = 8000;
constexpr qsizetype FirstCutPosition = 19; // a wrapped line is cut at a blank from its 20th character
// Labels end here, flush right, 120 twips before the values.
constexpr double LabelEnd = 2100;
constexpr double LabelMargin = 100; // between the frame's left edge and the widest label
constexpr double ValueStart = 2220;
constexpr double SectionTitleX = 550;
constexpr double SectionTitleY = 125;
// QuotationRevisions treats states 2 to 9998 as open and leaves out their outcome page.
constexpr int ClosedState = 9999;

constexpr TwipsFont RecordTitleFont{12, true};
constexpr TwipsFont SectionFont{16, true};
constexpr TwipsFont LabelFont{10, true};
constexpr TwipsFont RecordValueFont{10};
constexpr TwipsFont SmallFont{6, false, true};

// Lets the form handle what a tab change or a click has queued before its values are read.
void RunEvents()
{
    QCoreApplication::processEvents();
}

// The pages of one click, gathered while the form is stepped through its revisions.
class PageSequence {
public:
    // state_ is read once, so stepping the form cannot change the limits of the run.
    explicit PageSequence(GestionWindow& form) : form_(form), state_(form.Quotation().CurrentGestionState) {}

    std::vector<GestionPage> Take(int choice)
    {
        switch (choice) {
        case TabShownPage: TabShown(); break;
        case QuotationAndOutcome:
            Add(GestionPageKind::Quotation);
            Add(GestionPageKind::Outcome);
            break;
        case QuotationAndRevisions: QuotationRevisions(); break;
        case AllPages: All(); break;
        default: break;
        }
        // The pages are moved out, so an object serves for one call; a choice outside the four
        // gives an empty list.
        return std::move(pages_);
    }

private:
    void Add(GestionPageKind kind)
    {
        // The form moves on to other revisions, so the values are copied now; the other two kinds
        // are drawn from the quotation record and carry empty values.
        pages_.push_back({kind, kind == GestionPageKind::Revision ? form_.Revision() : RevisionValues{}});
    }

    void TabShown()
    {
        switch (form_.CurrentTab()) {
        case 0: Add(GestionPageKind::Quotation); break;
        case 1: Add(GestionPageKind::Revision); break;
        case 2: Add(GestionPageKind::Outcome); break;
        default: break;
        }
    }

    void QuotationRevisions()
    {
        if (state_ == 0) {
            ui::MsgBox(Text(1167), ui::vbExclamation);
            return;
        }
        Add(GestionPageKind::Quotation);
        if (state_ == 1)
            return;
        // State 4, for example, gives the quotation and at most three revisions, with no outcome
        // page.
        const int tab = RevisionRun(state_ - 1);
        const bool open = state_ > 1 && state_ < ClosedState;
        if (!open) {
            form_.SetCurrentTab(2);
            // With the record button enabled the outcome is left out, and its tab stays shown.
            if (form_.RecordButtonEnabled())
                return;
            Add(GestionPageKind::Outcome);
        }
        form_.SetCurrentTab(tab);
    }

    void All()
    {
        Add(GestionPageKind::Quotation);
        if (state_ == 0)
            return;
        // Unlike QuotationRevisions, this runs up to state_ itself and adds the outcome whatever
        // the state of the record button.
        form_.SetCurrentTab(RevisionRun(state_));
        Add(GestionPageKind::Outcome);
    }

    // Page B of each revision from the first, `limit` at most; returns the tab shown before.
    int RevisionRun(int limit)
    {
        const int tab = form_.CurrentTab();
        form_.SetCurrentTab(1);
        RunEvents();
        // RevisionShown counts from 0 and is read once as the number of steps back: with 2 shown,
        // Command7_Click is called twice.
        for (int k = form_.RevisionShown(); k > 0; --k) {
            form_.Command7_Click();
            RunEvents();
        }
        for (int n = 1; n <= limit; ++n) {
            Add(GestionPageKind::Revision);
            const int shown = form_.RevisionShown();
            // The last revision available ends the run even below the limit: with 3 available,
            // index 2 is added and the loop stops.
            if (shown >= form_.LastAvailableRevision() - 1)
                break;
            // When the limit equals state_, the last pass adds its page without stepping the form
            // further.
            if (n < state_) {
                form_.Command8_Click();
                RunEvents();
                // The last letter reached: the revision would print again and again.
                if (form_.RevisionShown() == shown)
                    break;
            }
        }
        return tab;
    }

    GestionWindow& form_;
    const int state_;
    std::vector<GestionPage> pages_;
};

// canvas_ is null while no document is open. A PDF stays one document until Finish; other output
// ends a document after each page, so the next BeginPage opens a new one.
class PrinterPages : public GestionPageSink {
public:
    explicit PrinterPages(QPrinter& printer)
        : printer_(printer), oneDocument_(printer.outputFormat() == QPrinter::PdfFormat)
    {
    }

    TwipsCanvas* BeginPage() override
    {
        if (canvas_)
            return canvas_->NewPage() ? canvas_.get() : nullptr;
        // Size and orientation are set before the canvas is opened, so that they hold from its
        // first page.
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setPageOrientation(QPageLayout::Portrait);
        canvas_ = printing::OpenPrinterCanvas(printer_);
        return canvas_.get();
    }
    // For a PDF nothing is ended yet, so true here says nothing about the file; Finish gives that
    // answer.
    bool EndPage() override { return oneDocument_ || EndDocument(); }
    // With page-by-page output the last EndPage has already closed the document, and nothing is
    // left to do.
    bool Finish() override { return !canvas_ || EndDocument(); }

private:
    bool EndDocument()
    {
        const bool sent = canvas_->EndDocument();
        // Dropped even when sending failed, so the same document is not ended twice.
        canvas_.reset();
        return sent;
    }

    QPrinter& printer_;
    const bool oneDocument_;
    std::unique_ptr<TwipsCanvas> canvas_;
};

// The longest start of `line` no wider than the wrap width, one character at least.
qsizetype FittingLength(const QString& line)
{
    qsizetype fits = 0;
    qsizetype tooWide = line.size();
    // Halving search between a length that fits and one that does not, so the caller must pass a
    // line too wide as a whole. For 100 characters of which 60 fit, it tries 50, 75, 62, 56, 59,
    // 60 and 61 and returns 60.
    while (tooWide - fits > 1) {
        const qsizetype middle = (fits + tooWide) / 2;
        if (printing::TextWidthInTwips(RecordValueFont, line.left(middle)) <= WrapWidth)
            fits = middle;
        else
            tooWide = middle;
    }
    // Zero would let WrapGestionField cut off nothing and meet the same line again.
    return std::max<qsizetype>(fits, 1);
}

// The printed part of a line too wide: before its last blank that leaves a part narrow
// enough, else as much as fits.
qsizetype WrappedLength(const QString& line)
{
    if (printing::TextWidthInTwips(RecordValueFont, line) <= WrapWidth)
        return line.size();
    const qsizetype fits = FittingLength(line);
    // The search back starts at index fits itself, so a blank just after the fitting part counts.
    // With fits at 80, a blank at 74 cuts there, while a last blank at 10 is ignored and the text
    // is cut at 80.
    const qsizetype blank = line.lastIndexOf(QLatin1Char(' '), fits);
    return blank >= FirstCutPosition ? blank : fits;
}

// A "dd.mm.yyyy" box and a "hh:nn" box read as one date and time; invalid when the date is
// empty or no date, or the time no time.
QDateTime MaskedDateTime(const QString& date, const QString& time)
{
    // Parts are taken by position: 05.03.2024 gives the year from index 6, the month from index 3
    // and the day from the start. Blank parts read as 0, which makes no valid date.
    const QDate day(date.mid(6, 4).trimmed().toInt(), date.mid(3, 2).trimmed().toInt(), date.left(2).trimmed().toInt());
    if (!day.isValid())
        return {};
    // A time box left blank but for its colon counts as midnight, whereas one with hours and no
    // minutes makes the whole value invalid below.
    if (QString(time).remove(QLatin1Char(':')).trimmed().isEmpty())
        return QDateTime(day, QTime(0, 0));
    bool hoursRead = false;
    bool minutesRead = false;
    const QTime at(time.left(2).trimmed().toInt(&hoursRead), time.mid(3, 2).trimmed().toInt(&minutesRead));
    if (!hoursRead || !minutesRead || !at.isValid())
        return {};
    return QDateTime(day, at);
}

// "dd.mm.yyyy à hh:nn", the management records' form.
QString RecordDateTime(const QDateTime& when)
{
    // In Qt's formats MM is the month and mm the minute.
    return when.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + Text(767) + QLatin1Char(' ') +
           when.toString(QStringLiteral("hh:mm"));
}

// Two values with a blank between, trimmed.
QString Joined(const QString& first, const QString& second)
{
    // The outer trim removes the joining blank when either value is empty; two empty ones give an
    // empty text, for which Value draws nothing.
    return (first.trimmed() + QLatin1Char(' ') + second.trimmed()).trimmed();
}

// "..." and the end of a name longer than 60 characters.
QString ShortFileName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Three dots and 57 characters make 60: a name of 61 loses its first 4 characters.
    return trimmed.size() > 60 ? QStringLiteral("...") + trimmed.right(57) : trimmed;
}

// Draws on one page at positions taken from the frame's top-left corner.
class PageDrawer {
public:
    // Centres the frame, then shifts it 240 twips left and 150 up. On a canvas of 11906 by 16838
    // twips, left_ is 816 - 240 = 576 and top_ is 919 - 150 = 769.
    explicit PageDrawer(TwipsCanvas& canvas)
        : canvas_(canvas), left_(std::nearbyint((std::round(canvas.PageWidth()) - RecordFrameWidth) / 2) - 240),
          top_(std::nearbyint((std::round(canvas.PageHeight()) - RecordFrameHeight) / 2) - 150)
    {
    }

    void Frame(int pageNumber, const QDateTime& printedAt, const QString& estimateFile)
    {
        canvas_.FillRect(left_, top_, left_ + 20, top_ + RecordFrameHeight);
        canvas_.FillRect(left_ + RecordFrameWidth - 21, top_, left_ + RecordFrameWidth - 1, top_ + RecordFrameHeight);
        canvas_.FillRect(left_, top_, left_ + RecordFrameWidth, top_ + 20);
        canvas_.FillRect(left_, top_ + RecordFrameHeight - 20, left_ + RecordFrameWidth, top_ + RecordFrameHeight);
        // The font comes first because the centring below measures the title in it.
        canvas_.SetFont(RecordTitleFont);
        const QString title = Text(3025);
        canvas_.DrawText(left_ + (RecordFrameWidth - canvas_.TextWidth(title)) / 2, top_ - 450, title);

        canvas_.SetFont(SmallFont);
        canvas_.DrawText(left_, top_ - 160, Text(5625));
        const QString number = Text(5200) + QLatin1Char(' ') + QString::number(pageNumber);
        canvas_.DrawText(left_ + RecordFrameWidth - canvas_.TextWidth(number), top_ + RecordFrameHeight + 30, number);
        const QString date = QLocale::system().toString(printedAt.date(), QLocale::ShortFormat);
        const QString time = printedAt.time().toString(QStringLiteral("HH:mm:ss"));
        const QStringList printed = {Text(2302), date, Text(767), time, Text(549), ShortFileName(estimateFile)};
        canvas_.DrawText(left_, top_ + RecordFrameHeight + 30, printed.join(QLatin1Char(' ')));
    }

    void Section(double y, const QString& title)
    {
        canvas_.SetFont(SectionFont);
        canvas_.DrawText(left_ + SectionTitleX, top_ + y, title);
    }

    void Rule(double y, double thickness)
    {
        canvas_.FillRect(left_, top_ + y, left_ + RecordFrameWidth, top_ + y + thickness);
    }

    void Row(double y, const QString& label, const QString& value = {})
    {
        Label(y, label);
        Value(y, value);
    }

    void Wrapped(double y, const QString& label, const QString& text, int maxLines)
    {
        Label(y, label);
        // The lines run down over the rows below, so maxLines must suit the next row: a heading of
        // 3 lines from 1100 stands at 1100, 1375 and 1650, and the row after it is at 1925.
        for (const QString& line : WrapGestionField(text, maxLines)) {
            Value(y, line);
            y += LinePitch;
        }
    }

private:
    void Label(double y, const QString& label)
    {
        canvas_.SetFont(LabelFont);
        if (label.isEmpty())
            return;
        // A label wider than its column is shortened inside the frame.
        const QString shown = printing::ShortenToWidth(canvas_, label, LabelEnd - LabelMargin);
        // At most 2000 twips wide and ending at 2100, the label starts no nearer than 100 to the
        // frame's left edge.
        canvas_.DrawText(left_ + LabelEnd - canvas_.TextWidth(shown), top_ + y, shown);
    }
    void Value(double y, const QString& value)
    {
        canvas_.SetFont(RecordValueFont);
        if (!value.isEmpty())
            canvas_.DrawText(left_ + ValueStart, top_ + y, value);
    }

    TwipsCanvas& canvas_;
    const double left_;
    const double top_;
};

// The quotation's number and title, at the top of every page.
void QuotationHeading(PageDrawer& page, const QuotationRecord& record)
{
    page.Row(825, Text(5090), record.Devis[2].trimmed());
    page.Wrapped(1100, Text(3634), record.Devis[0].trimmed(), 3);
}

void DrawQuotationPage(PageDrawer& page, const QuotationRecord& record)
{
    page.Section(SectionTitleY, Text(3579));
    page.Rule(550, 5);
    QuotationHeading(page, record);
    page.Row(1925, record.Tab3Singular, record.ProjectKind.trimmed());
    page.Row(2200, Text(1288), Joined(record.Devis[1], record.Currency1));
    // GestionDevisNumber is converted as a serial date, except in state 0, where a fixed text
    // stands instead.
    page.Row(2475, Text(1928),
             record.CurrentGestionState != 0 ? RecordDateTime(dao::SerialToDate(record.GestionDevisNumber))
                                             : Text(5277));
    const QDateTime first = MaskedDateTime(record.MaskEdBox[1], record.MaskEdBox[3]);
    const QDateTime second = MaskedDateTime(record.MaskEdBox[2], record.MaskEdBox[0]);
    page.Row(2750, Text(5818), first.isValid() ? RecordDateTime(first) : QString());
    // The second date is left blank unless it is later than the first or the first is not valid.
    page.Row(3025, Text(5823),
             second.isValid() && (!first.isValid() || second > first) ? RecordDateTime(second) : QString());
    page.Row(3300, Text(1214));
    // 21 lines of 275 from 3575 reach 9350, exactly where the rule of the next section is drawn.
    page.Wrapped(3575, Text(1658), record.Devis[3], 21);

    page.Rule(9350, 20);
    page.Section(9475, Text(3578));
    page.Rule(9900, 5);
    const auto& client = record.Client;
    page.Row(10095, Text(5088), client[6].trimmed());
    page.Row(10370, Text(2415), client[0].trimmed());
    page.Row(10645, Text(5302), Joined(record.Sex, client[2]));
    page.Wrapped(10920, Text(864), client[1].trimmed(), 3);
    page.Row(11470, Text(1589), client[7].trimmed());
    page.Row(11745, Text(6713), client[8].trimmed());
    page.Row(12020, Text(6259), client[3].trimmed());
    page.Row(12295, Text(2778), client[4].trimmed());
    page.Row(12570, Text(2332), client[5].trimmed());
}

void DrawRevisionPage(PageDrawer& page, const QuotationRecord& record, const RevisionValues& revision)
{
    page.Section(SectionTitleY, Text(3577) + QLatin1Char(' ') + revision.Label5.trimmed());
    page.Rule(550, 5);
    QuotationHeading(page, record);
    page.Row(1925, Text(4789), Joined(revision.PrixVente, revision.Currency0));
    // Each k takes two rows, a text and an amount: k = 3 uses 3850 and 4125. The captions come
    // from consecutive text numbers, 4453 to 4456 and 4790 to 4793.
    for (int k = 0; k < 4; ++k) {
        const double y = 2200 + 550 * k;
        page.Row(y, Text(4453 + k), revision.VarText[std::size_t(k)].trimmed());
        page.Row(y + LinePitch, Text(4790 + k), Joined(revision.Variante[std::size_t(k)], revision.Currency0));
    }
    page.Row(4675, record.Tab1Singular, revision.WhoQuote.trimmed());
    page.Row(4950, Text(2180), Joined(Joined(revision.DateEmission, Text(767)), revision.TimeEmission));
    page.Row(5225, Text(5091), revision.Chrono.trimmed());
    page.Wrapped(5775, Text(1658), revision.Comments, 26);
}

QString OutcomeText(const QuotationRecord& record)
{
    switch (record.Option1) {
    case 0: return Text(2348);
    case 1: return Joined(Joined(Text(2970), record.WinPrice), record.Currency2);
    default: return Text(5287);
    }
}

void DrawOutcomePage(PageDrawer& page, const QuotationRecord& record)
{
    page.Section(SectionTitleY, Text(5864));
    page.Rule(550, 5);
    QuotationHeading(page, record);
    page.Row(1925, Text(5860), OutcomeText(record));
    // The date is printed when Option1 is 1; other outcomes get a fixed text.
    page.Row(2200, Text(1923), record.Option1 == 1 ? record.AttribDate.trimmed() : Text(5041));
    page.Row(2475, record.Tab2Singular);
    page.Wrapped(3025, Text(1658), record.LastComments, 31);
}

} // namespace

std::vector<GestionPage> GestionPageSequence(GestionWindow& form, int choice)
{
    return PageSequence(form).Take(choice);
}

std::unique_ptr<GestionPageSink> OpenGestionPrinter(QPrinter& printer)
{
    return std::make_unique<PrinterPages>(printer);
}

std::vector<QString> WrapGestionField(const QString& text, int maxLines)
{
    // The added break closes the last line, so the search finds its end like the others, and an
    // empty text gives one empty line.
    QString rest = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + QLatin1Char('\n');
    std::vector<QString> lines;
    // Text beyond maxLines is dropped without a sign on the page.
    for (qsizetype end = rest.indexOf(QLatin1Char('\n')); end >= 0 && int(lines.size()) < maxLines;
         end = rest.indexOf(QLatin1Char('\n'))) {
        const qsizetype length = WrappedLength(rest.left(end));
        lines.push_back(rest.left(length));
        // The length is at most end, where the break stands, so at() stays in range. The blank or
        // break at the cut is swallowed; a cut inside a word keeps the next character for the
        // following line.
        const bool cutAtBreak = rest.at(length) == QLatin1Char(' ') || rest.at(length) == QLatin1Char('\n');
        rest.remove(0, length + (cutAtBreak ? 1 : 0));
    }
    return lines;
}

void DrawGestionPage(TwipsCanvas& canvas, const QuotationRecord& record, const GestionPage& page, int pageNumber,
                     const QDateTime& printedAt, const QString& estimateFile)
{
    PageDrawer drawer(canvas);
    drawer.Frame(pageNumber, printedAt, estimateFile);
    switch (page.Kind) {
    case GestionPageKind::Quotation: DrawQuotationPage(drawer, record); break;
    case GestionPageKind::Revision: DrawRevisionPage(drawer, record, page.Revision); break;
    case GestionPageKind::Outcome: DrawOutcomePage(drawer, record); break;
    }
}

bool DrawGestionPages(const std::vector<GestionPage>& pages, const QuotationRecord& record, const QString& estimateFile,
                      int copies, GestionPageSink& sink)
{
    int pageNumber = 0;
    for (const GestionPage& page : pages) {
        ++pageNumber;
        // Copies of a page follow each other and share its number: two copies of two pages come
        // out as 1, 1, 2, 2.
        for (int copy = 0; copy < copies; ++copy) {
            // A null canvas or a failed EndPage ends the run at once, without a call to Finish.
            TwipsCanvas* canvas = sink.BeginPage();
            if (!canvas)
                return false;
            DrawGestionPage(*canvas, record, page, pageNumber, QDateTime::currentDateTime(), estimateFile);
            if (!sink.EndPage())
                return false;
        }
    }
    return sink.Finish();
}

} // namespace reports
