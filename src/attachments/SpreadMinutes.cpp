/*
 * Shows one calculation workbook in a modal window and exchanges it with the caller through the
 * work file and the startup globals. The constructor builds the tools and takes the locking
 * parameters; the loading waits for a short timer, which then defines the names and sets the
 * tools' state. Whether return cells exist is stored nowhere but in the workbook, as titles in row
 * 1 of the first sheet, so the tools write or clear those titles and RefreshReturnCells derives
 * the rest from them. Saving writes the file first, then checks the numbers and hands them back.
 */
#include "attachments/SpreadMinutes.h"

#include "attachments/SheetSteps.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "startup/ApplicationPassword.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace attachments {

using startup::Text;

namespace {

constexpr int PriceTitleText = 3512, DiscountTitleText = 5756, TimeTitleText = 6277, QuantityTitleText = 5558;
constexpr int PriceNotNumberText = 7226, NotNumberTitle = 7227, QuantityNotNumberText = 7757;
constexpr int CannotDeleteText = 3436, CannotDeleteTitle = 2118, CannotWriteText = 3338;
constexpr int UnreadableText = 7532, UnreadableDateText = 7534;
constexpr int VariablePrefixText = 2425;
constexpr int GroupWorkbookText = 7657, GroupWorkbookAdviceText = 7658;
constexpr int CalcSheetName = 5574, RowsSheetName = 1054;
constexpr int SaveToolText = 9005, EditToolText = 9004, PriceReturnToolText = 9006, QuantityReturnToolText = 9007;
constexpr int TitleRowHeight = 480; // twips: two lines of titles
constexpr sheet::Color TitleFill = 0x80FFFF, WhiteFill = 0xFFFFFF;
constexpr int MaxVariables = 100;

// In column order: the index plus 1 is the column on the first sheet, for writing the titles as
// for recognising them.
constexpr std::array<int, 3> PriceTitles{PriceTitleText, DiscountTitleText, TimeTitleText};

// A name made of a field caption: the characters a name cannot hold become "_".
QString NameOfCaption(QString caption)
{
    // The space is in the set too: "Price/m 2" becomes "Price_m_2".
    for (const QChar c : QStringLiteral("/\\{}[]=+-#& "))
        caption.replace(c, QLatin1Char('_'));
    return caption;
}

// Formats columns col1 to col2, both included, of the first two rows: titles in row 1, values in
// row 2. The quantity passes 4 and 4, the prices 1 and 3.
void FormatReturnCells(sheet::Sheet& first, int col1, int col2)
{
    const sheet::Range titles{1, col1, 1, col2}, values{2, col1, 2, col2};
    first.modifyFormat(titles, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.wrap = true;
        f.fill = {1, TitleFill, TitleFill};
    });
    first.modifyFormat(values, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Right;
        f.fill = {1, WhiteFill, WhiteFill};
    });
    sheet::BorderSpec thin;
    thin.outline = thin.insideVertical = thin.insideHorizontal = int(sheet::LineStyle::Thin);
    thin.color = 0;
    first.setBorders({1, col1, 2, col2}, thin);
    first.setRowHeight(1, 1, TitleRowHeight);
}

} // namespace

// All three titles must equal the language table's texts exactly; one retyped title and the cells
// no longer count as return cells.
bool HasPriceReturnCells(const sheet::Workbook& book)
{
    const sheet::Sheet& first = book.sheet(1);
    for (int col = 1; col <= 3; ++col)
        if (first.text(1, col) != Text(PriceTitles[std::size_t(col - 1)]))
            return false;
    return true;
}

// D1 is tested apart from A1:C1, so a workbook can return a quantity with or without prices.
bool HasQuantityReturnCell(const sheet::Workbook& book)
{
    return book.sheet(1).text(1, 4) == Text(QuantityTitleText);
}

bool IsGroupCalcWorkbook(const sheet::Workbook& book)
{
    const auto named = [&](int sheet, int text) {
        return book.sheet(sheet).name().compare(Text(text).trimmed(), Qt::CaseInsensitive) == 0;
    };
    // The count is tested first, so sheet 2 is asked for only when it exists.
    return book.sheetCount() == 2 && named(1, CalcSheetName) && named(2, RowsSheetName);
}

QString WorkbookWorkFile()
{
    return startup::G().TempFolder + QStringLiteral("XLMINFILE.VTS");
}

SpreadMinutes::SpreadMinutes(WorkbookLine line, QWidget* parent)
    : QDialog(parent), Book(std::make_unique<sheet::Workbook>()), line_(std::move(line))
{
    startup::Globals& g = startup::G();
    setWindowTitle(g.DialogParam1);
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    Editing = new QToolBar(QStringLiteral("Editing"), this);
    const auto tool = [this](const char* id, const QString& caption, bool checkable, void (SpreadMinutes::*click)()) {
        QAction* action = Editing->addAction(caption);
        action->setObjectName(QLatin1String(id));
        action->setCheckable(checkable);
        // triggered is emitted for a user's click but not for setChecked, so RefreshReturnCells
        // can set the check marks without running the click handlers again.
        connect(action, &QAction::triggered, this, click);
        return action;
    };
    ID_Save = tool("ID_Save", Text(SaveToolText), false, &SpreadMinutes::ID_Save_Click);
    ID_Edit = tool("ID_Edit", Text(EditToolText), true, &SpreadMinutes::ID_Edit_Click);
    ID_ReturnCells = tool("ID_ReturnCells", Text(PriceReturnToolText), true, &SpreadMinutes::ID_ReturnCells_Click);
    ID_ReturnQty = tool("ID_ReturnQty", Text(QuantityReturnToolText), true, &SpreadMinutes::ID_ReturnQty_Click);
    F1Book1 = new sheet::SheetView(Book.get(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Editing);
    Formatting = new QToolBar(QStringLiteral("Format"), this);
    layout->addWidget(Formatting);
    layout->addWidget(F1Book1, 1);
    resize(1000, 520);
    CreateEditingTools();
    // The Delete key clears the selection's contents.
    connect(F1Book1, &sheet::SheetView::KeyDown, this, [this](int& keyCode, int& shift) {
        if (keyCode == ui::vbKeyDelete && shift == 0) {
            keyCode = 0;
            C_Clear();
        }
    });

    // The parameters are read before DialogParam3 is cleared below. DialogReply is left alone, as
    // Timer1_Timer still has to find "LOAD" in it.
    WorkbookIsLocked = g.DialogParam2 == QLatin1String("LOCKALL");
    LineComesFromBase = g.DialogParam3 == QLatin1String("ABASE");
    Editing->setVisible(true);
    ID_Edit->setEnabled(!WorkbookIsLocked);
    ID_Save->setEnabled(!WorkbookIsLocked);
    g.DialogParam3.clear();
    g.DialogParam7.clear();
    // Runs once the event loop is going, so that a failed load can close the window with reject(),
    // which could not end a modal show from inside the constructor.
    QTimer::singleShot(25, this, &SpreadMinutes::Timer1_Timer);
}

// Defined here, where sheet::Workbook is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
SpreadMinutes::~SpreadMinutes() = default;

void SpreadMinutes::Timer1_Timer()
{
    startup::Globals& g = startup::G();
    // A failed load empties both results before closing, so the caller finds neither "LOAD" nor a
    // returned cell set.
    if (g.DialogReply == QLatin1String("LOAD") && !LoadWorkbookFile()) {
        g.DialogReply.clear();
        g.DialogParam1.clear();
        reject();
        return;
    }
    if (!g.DecimalSeparator.isEmpty())
        Book->setDecimalSeparator(g.DecimalSeparator.at(0)); // what the user sees and types
    Book->setAutoRecalc(true);
    DefineWorkbookNames();
    RefreshReturnCells();
    // The empty label leaves nothing to undo: the user cannot step back behind the loading and the
    // naming.
    SetUndoPoint(QString());
}

bool SpreadMinutes::LoadWorkbookFile()
{
    const QString path = WorkbookWorkFile();
    // No work file is no failure: the window opens on the empty workbook made by the constructor.
    if (!QFileInfo::exists(path))
        return true;
    if (Done([&] { Book->read(path); }))
        return true;
    // The damaged file stays as it is and the line keeps its attachments.
    ui::MsgBox(Text(UnreadableText) + QStringLiteral("\r\r") + Text(UnreadableDateText) + QLatin1Char(' ') +
                   QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")),
               ui::vbCritical, windowTitle());
    return false;
}

// Brings the workbook's names in line with the estimate and the line it is opened for. Automatic
// recalculation is off meanwhile, so formulas are not worked out against a half-replaced set of
// names. Each definition runs in Done, so one the engine refuses is passed over and the others
// still follow.
void SpreadMinutes::DefineWorkbookNames()
{
    const QString prefix = Text(VariablePrefixText).left(4).toUpper();
    Book->setAutoRecalc(false);
    // Old variables are recognised by their first four characters and removed, so one deleted from
    // the estimate does not linger. The loop runs backwards because a deletion moves the later
    // names down one place.
    for (int i = Book->nameCount() - 1; i >= 0; --i) {
        const QString name = Book->nameAt(i).name;
        if (name.left(4).toUpper() == prefix)
            Done([&] { Book->deleteName(name); });
    }
    int count = 0;
    for (const auto& [name, value] : line_.variables) {
        // Blank names do not use up the limit, since the count rises only when the first test is
        // false; the 101st named variable and those after it are left out.
        if (name.trimmed().isEmpty() || ++count > MaxVariables)
            continue;
        QString definition = value;
        // Definitions take "." as decimal point: with "," as the user's separator, "12,5" is
        // defined as 12.5.
        definition.replace(startup::G().DecimalSeparator, QStringLiteral("."));
        Done([&] { Book->defineName(name.trimmed(), definition); });
    }
    const auto& dictionary = startup::G().MinuteFieldDictionary;
    for (std::size_t i = 0; i < WorkbookLineFieldSlots.size(); ++i) {
        const std::size_t slot = std::size_t(WorkbookLineFieldSlots[i]);
        const QString caption = slot < dictionary.size() ? dictionary[slot].FieldCaption : QString();
        if (caption.trimmed().isEmpty())
            continue;
        QString definition;
        // Three forms of definition. Without a minute the name holds its own caption as a
        // placeholder text, "#Unit#" for the caption Unit. Slot 4, the quantity, stays an unquoted
        // number so that formulas can calculate with it, 0 when empty. The others become quoted
        // texts with inner quotes doubled: 3" pipe is defined as "3"" pipe".
        if (!line_.fromMinute)
            definition = QStringLiteral("\"#") + caption + QStringLiteral("#\"");
        else if (slot == 4)
            definition = line_.values[i].isEmpty() ? QStringLiteral("0") : line_.values[i];
        else
            definition =
                QLatin1Char('"') + QString(line_.values[i]).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"');
        Done([&] { Book->defineName(NameOfCaption(caption), definition); });
    }
    Book->setAutoRecalc(true);
}

// Sets check marks, formats and protection from what the workbook holds now. It must run after
// every change of the titles or of the edit mode, as the tools keep no state of their own.
void SpreadMinutes::RefreshReturnCells()
{
    sheet::Sheet& first = Book->sheet(1);
    const bool prices = HasPriceReturnCells(*Book);
    const bool quantity = HasQuantityReturnCell(*Book);
    ID_ReturnCells->setChecked(prices);
    ID_ReturnQty->setChecked(quantity);
    if (quantity) {
        FormatReturnCells(first, 4, 4);
        first.setNumberFormat({2, 4, 2, 4}, QStringLiteral("0.0000"));
    }
    if (prices) {
        FormatReturnCells(first, 1, 3);
        first.setNumberFormat({2, 1, 2, 3}, QStringLiteral("0.00"));
        // Must follow the line above, which gives all three cells the plain format; a discount of
        // 0.125 then shows as 12.50%.
        first.setNumberFormat({2, 2, 2, 2}, QStringLiteral("0.00%"));
    }
    // Editing needs both an unlocked workbook and the edit mode on; otherwise every sheet is
    // protected, not just the current one.
    const bool editing = !WorkbookIsLocked && !EditModeIsOff;
    ID_ReturnCells->setEnabled(editing);
    ID_ReturnQty->setEnabled(editing);
    for (int n = 1; n <= Book->sheetCount(); ++n)
        Book->sheet(n).setProtected(!editing);
    EnableEditingTools();
}

void SpreadMinutes::ID_Edit_Click()
{
    // The action has already toggled when its click arrives, so isChecked() is the state asked
    // for, and each refusal has to set it back.
    if (WorkbookIsLocked) {
        ID_Edit->setChecked(false);
        return;
    }
    // A group's workbook is changed in its group base: the tool goes back.
    if (IsGroupCalcWorkbook(*Book)) {
        ui::MsgBox(Text(GroupWorkbookText) + startup::ParagraphGap + Text(GroupWorkbookAdviceText), ui::vbExclamation);
        ID_Edit->setChecked(!ID_Edit->isChecked());
        GiveFocusToSheet();
        return;
    }
    // A line from a base is edited only by who knows the application password (asked once).
    if (ID_Edit->isChecked() && LineComesFromBase && !PasswordWasGiven) {
        if (!startup::ApplicationPasswordGiven()) {
            ID_Edit->setChecked(false);
            return;
        }
        // Remembered only when an application password is set; with a blank one the flag stays
        // false and the check is made again at the next switch to editing.
        PasswordWasGiven = !startup::G().ApplicationPassword.trimmed().isEmpty();
    }
    EditModeIsOff = !ID_Edit->isChecked();
    RefreshReturnCells();
    F1Book1->setFocus();
}

void SpreadMinutes::ID_ReturnCells_Click()
{
    sheet::Sheet& first = Book->sheet(1);
    if (ID_ReturnCells->isChecked()) {
        for (int col = 1; col <= 3; ++col)
            first.setText(1, col, Text(PriceTitles[std::size_t(col - 1)]));
    } else {
        // Rows 1 and 2 go together, so switching the tool off also discards the values or formulas
        // in A2:C2.
        first.clear({1, 1, 2, 3});
    }
    // Comes after the titles are written or cleared, since it reads them to decide the formats and
    // check marks.
    RefreshReturnCells();
    Book->setCurrentSheet(1);
    first.setActiveCell(1, 1);
}

void SpreadMinutes::ID_ReturnQty_Click()
{
    sheet::Sheet& first = Book->sheet(1);
    if (ID_ReturnQty->isChecked())
        first.setText(1, 4, Text(QuantityTitleText));
    else
        first.clear({1, 4, 2, 4});
    RefreshReturnCells();
    Book->setCurrentSheet(1);
    first.setActiveCell(1, 1);
}

// Accepts an empty cell, a number, or text that reads as a number with either comma or point:
// "12,5" passes, while "1.234,5" becomes "1.234.5" and is refused. A refusal selects the cell so
// that the user can correct it at once.
bool SpreadMinutes::CheckReturnCell(int col, int text)
{
    sheet::Sheet& first = Book->sheet(1);
    const sheet::Value value = first.value(2, col);
    QString typed = value.asText().trimmed();
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool number = false;
    typed.toDouble(&number);
    if (value.isEmpty() || value.isNumber() || number)
        return true;
    ui::MsgBox(Text(text), ui::vbExclamation, Text(NotNumberTitle));
    Book->setCurrentSheet(1);
    first.setSelection(sheet::Range::cell(2, col));
    F1Book1->setFocus();
    return false;
}

// Recalculates first, so that the file and the returned numbers agree with the last edits. Each
// failure returns before accept() and before DialogReply is set, so "PICKTHEFILE" is the caller's
// sign that all steps succeeded.
void SpreadMinutes::ID_Save_Click()
{
    startup::Globals& g = startup::G();
    Book->setAutoRecalc(true);
    Book->recalcAll();
    const QString path = WorkbookWorkFile();
    // True means the old file is still there, and the save stops before writing.
    if (startup::DeleteFileIfExists(path, true)) {
        ui::MsgBox(Text(CannotDeleteText) + QLatin1Char(' ') + path, ui::vbCritical, Text(CannotDeleteTitle));
        return;
    }
    if (!Done([&] { Book->write(path, sheet::FileFormat::Vts); })) {
        ui::MsgBox(Text(CannotWriteText) + QLatin1Char(' ') + path, ui::vbCritical, Text(CannotWriteText));
        return;
    }
    QString returned;
    const sheet::Sheet& first = Book->sheet(1);
    // By now the file is written; a refused cell keeps the window open, and the next save replaces
    // the file.
    if (HasPriceReturnCells(*Book)) {
        for (int col = 1; col <= 3; ++col)
            if (!CheckReturnCell(col, PriceNotNumberText))
                return;
        g.DialogValue2 = first.number(2, 1);
        g.DialogValue3 = first.number(2, 2);
        g.DialogValue4 = first.number(2, 3);
        returned = QStringLiteral("PICKCALC");
    }
    if (HasQuantityReturnCell(*Book)) {
        if (!CheckReturnCell(4, QuantityNotNumberText))
            return;
        g.DialogValue5 = first.number(2, 4);
        // Appended, so with both sets the caller gets "PICKCALCANDQUANTITY"; with neither the text
        // stays empty and only the file is returned.
        returned += QStringLiteral("ANDQUANTITY");
    }
    // Replaces the caption that came in through the same global.
    g.DialogParam1 = returned;
    g.DialogReply = QStringLiteral("PICKTHEFILE");
    accept();
}

} // namespace attachments
