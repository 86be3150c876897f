/*
 * Puts a number format field and four separate cell dialogs on the tabs of one dialog and collects
 * their answers in one call. The constructor fills the pages from the format it is given. Nothing
 * goes back until the caller runs apply, which takes the pages in tab order and writes into the
 * format handed to it.
 */
#include "sheetdialogs/FormatCells.h"

#include "sheetdialogs/CellAlignment.h"
#include "sheetdialogs/CellFill.h"
#include "sheetdialogs/CellFont.h"
#include "sheetdialogs/CellProtection.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sheetcommands {

using startup::Text;

namespace {

constexpr int FormatCellsTitleText = 2930;
constexpr int NumberPageText = 2942, FontPageText = 1473, AlignmentPageText = 963, FillPageText = 1824,
              ProtectionPageText = 5505;

// A dialog shown as a page: its own buttons hidden.
template <typename Page> Page* AsPage(Page* page)
{
    // Qt::Widget takes away the dialog's window type; a page that kept it would open as a window
    // of its own instead of sitting inside its tab.
    page->setWindowFlags(Qt::Widget);
    page->Command1->hide();
    page->Command2->hide();
    return page;
}

} // namespace

FormatCells::FormatCells(const sheet::CellFormat& current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(FormatCellsTitleText));
    Pages = new QTabWidget(this);
    auto* number = new QWidget(Pages);
    auto* numberForm = new QFormLayout(number);
    NumberFormat = new QLineEdit(current.numberFormat, number);
    NumberFormat->setObjectName(QStringLiteral("NumberFormat"));
    numberForm->addRow(Text(NumberPageText), NumberFormat);
    Pages->addTab(number, Text(NumberPageText));
    FontPage = AsPage(new CellFont(current.font, true, Pages));
    Pages->addTab(FontPage, Text(FontPageText));
    AlignmentPage = AsPage(new CellAlignment(current, Pages));
    Pages->addTab(AlignmentPage, Text(AlignmentPageText));
    FillPage = AsPage(new CellFill(current, Pages));
    Pages->addTab(FillPage, Text(FillPageText));
    ProtectionPage = AsPage(new CellProtection(current, Pages));
    Pages->addTab(ProtectionPage, Text(ProtectionPageText));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    // Command1 and Command2 are still unset up to this call, so nothing above it may use them.
    AddDialogButtons(*this, *layout, Command1, Command2);
}

void FormatCells::apply(sheet::CellFormat& format) const
{
    // The field starts with the active cell's number format, so leaving it untouched writes that
    // format too. An emptied field leaves, say, "0.00" in `format` as it was.
    if (!NumberFormat->text().isEmpty())
        format.numberFormat = NumberFormat->text();
    // The font is replaced whole; the pages below edit `format` themselves.
    format.font = FontPage->font();
    AlignmentPage->apply(format);
    FillPage->apply(format);
    ProtectionPage->apply(format);
}

} // namespace sheetcommands
