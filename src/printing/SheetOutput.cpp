/*
 * Sends a sheet to paper or to the preview and turns a printer failure into a message. The print
 * path works on the default printer's own settings: it reads them, overwrites them with the
 * sheet's, and puts them back last, whether the dialog was accepted or cancelled or the print
 * failed. The preview path hands ReportPrintFailure on as a callback, so both paths word a failure
 * alike.
 */
#include "printing/SheetOutput.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/References.h"
#include "platform/sheet/view/SheetPrint.h"
#include "platform/ui/Ui.h"
#include "printing/PrintModule.h"
#include "startup/Globals.h"

#include <QPrintDialog>
#include <QPrinter>

namespace reports {

int PrintSheetOnDefaultPrinter(const sheet::Sheet& sheet, QWidget* parent)
{
    int orientation = PortraitOrientation;
    int paper = A4Paper;
    GetPrinterOrientationAndPaper(orientation, paper);
    ApplySheetPageSetupToPrinter(sheet);
    int printed = 0;
    {
        // The inner block ends the QPrinter's life before the default printer gets its orientation
        // and paper back.
        QPrinter printer(QPrinter::HighResolution);
        GiveDefaultPrinterLayout(printer);
        QPrintDialog dialog(&printer, parent);
        database::RunModal(dialog);
        if (dialog.result() == QDialog::Accepted) {
            try {
                printed = sheet::PrintSheet(sheet, printer);
            } catch (const sheet::Error&) {
                printed = -1;
                ReportPrintFailure(printer);
            }
        }
    }
    SetPrinterOrientationAndPaper(orientation, paper);
    return printed;
}

void PreviewSheetModal(const sheet::Sheet& sheet, QWidget* parent)
{
    sheet::PreviewSheet(sheet, parent, [](QDialog& dialog) { database::RunModal(dialog); }, ReportPrintFailure);
}

void ReportPrintFailure(const QPrinter& printer)
{
    using startup::Text;
    const QString file = printer.outputFileName();
    const QString why = file.isEmpty() ? Text(1192) : file + Text(559);
    ui::MsgBox(Text(6677) + QLatin1Char('\r') + why, ui::vbExclamation);
}

} // namespace reports
