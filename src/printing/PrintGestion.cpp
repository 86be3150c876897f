/*
 * Asks which pages of the management record to print, prints them and closes. Command1_Click
 * disables the choices, shows the printer dialog, turns the checked button into a list of pages
 * through GestionPageSequence and hands the list to Print. The enabled state of Command1 doubles
 * as the "printing" flag: reject() and closeEvent() let the dialog go only while that button is
 * enabled. ShowPrintGestion keeps the dialog on the stack and runs it modally.
 */
#include "printing/PrintGestion.h"

#include "database/DirectoryFiles.h"
#include "management/GestionWindow.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "printing/GestionListing.h"
#include "printing/ListingPrinter.h"
#include "printing/PrintingGlobals.h"
#include "printing/PrintModule.h"
#include "printing/SheetOutput.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace reports {

using startup::Text;

PrintGestion::PrintGestion(management::GestionWindow& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setWindowTitle(Text(3549));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // In the order of Options: the index of the checked button is what ChosenOption returns, so a
    // caption moved alone would name other pages than those printed.
    const QString captions[] = {Text(4361), Text(4358), Text(6367), QLatin1Char(' ') + Text(6366)};
    auto* layout = new QVBoxLayout(this);
    for (std::size_t k = 0; k < Options.size(); ++k) {
        Options[k] = new QRadioButton(captions[k], this);
        layout->addWidget(Options[k]);
    }
    Options[0]->setChecked(true);
    Command1 = new QPushButton(Text(285), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addStretch();
    layout->addLayout(buttons);
    // At 96 dots an inch a pixel is 15 twips, which makes the smallest size 224 by 132 pixels;
    // longer captions enlarge the dialog through sizeHint().
    setMinimumSize(ui::TwipsToPixelsX(3360), ui::TwipsToPixelsY(1980));
    setFixedSize(sizeHint().expandedTo(minimumSize()));
    connect(Command1, &QPushButton::clicked, this, &PrintGestion::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &PrintGestion::reject);
}

// Closes the dialog in each case: after printing, after a cancelled printer dialog and when the
// choice gives no page.
void PrintGestion::Command1_Click()
{
    SetChoiceEnabled(false);
    QPrinter printer(QPrinter::HighResolution);
    int copies = 1;
    if (ShowListingPrinterDialog(printer, copies, this)) {
        // Lets the windows under the closed printer dialog repaint before the drawing occupies the
        // thread.
        QCoreApplication::processEvents();
        const std::vector<GestionPage> pages = GestionPageSequence(form_, ChosenOption());
        if (!pages.empty())
            Print(pages, printer, copies);
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    // Ends the state in which reject() and closeEvent() refuse to close.
    Command1->setEnabled(true);
    QCoreApplication::processEvents();
    accept();
}

void PrintGestion::reject()
{
    // Escape and the second button both arrive here, so neither can end the dialog during a print.
    if (Command1->isEnabled())
        QDialog::reject();
}

void PrintGestion::closeEvent(QCloseEvent* event)
{
    if (Command1->isEnabled())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

int PrintGestion::ChosenOption() const
{
    for (std::size_t k = 0; k < Options.size(); ++k)
        if (Options[k]->isChecked())
            return int(k);
    // Reached only when no button is checked; the constructor checks the first one.
    return TabShownPage;
}

void PrintGestion::SetChoiceEnabled(bool enabled)
{
    Command1->setEnabled(enabled);
    Command2->setEnabled(enabled);
    for (QRadioButton* option : Options)
        option->setEnabled(enabled);
}

void PrintGestion::Print(const std::vector<GestionPage>& pages, QPrinter& printer, int copies)
{
    // The program's printer is left on the listing's paper.
    G().Printer = {PortraitOrientation, A4Paper};
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    // startup::G() holds the program's values; the plain G() above is the printing subsystem's
    // own.
    const QString estimateFile = startup::GetEstimateFileName(startup::G().CurrentQuotationID);
    if (!DrawGestionPages(pages, form_.Quotation(), estimateFile, copies, *OpenGestionPrinter(printer))) {
        // The hourglass goes before the message, which waits for the user.
        ui::SetMousePointer(ui::MousePointer::Default);
        ReportPrintFailure(printer);
    }
}

void ShowPrintGestion(management::GestionWindow& form, QWidget* parent)
{
    PrintGestion dialog(form, parent);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog.move(startup::GetCenteredLeft(area.left(), area.width(), dialog.width()),
                    startup::GetCenteredTop(area.top(), area.height(), dialog.height()));
    }
    database::RunModal(dialog);
}

} // namespace reports
