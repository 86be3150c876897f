/*
 * Runs the order dialog on a private copy of the nomenclature workbook, so quantities typed here
 * do not reach the nomenclature itself. The constructor builds disabled controls and starts a
 * timer; its timeout fills the copy through a temporary file, applies the row and column filters
 * and enables the controls. Both write buttons go through WriteOrderFile, whose row count decides
 * whether they go on. The format file, program, arguments and order file live in the global
 * settings: the choosers write them at once, the text boxes when an order is written or the dialog
 * closes, and they are saved only if they differ from the kept values.
 */
#include "estimate/nomenclature/Commande.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/shell/Processes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/UserSettingsFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace nomview {

namespace {

using startup::G;
using startup::Text;

constexpr char OrderWorkFile[] = "TRNomstemp.tmp";
constexpr int OrderDescriptionColumnField = 2;
constexpr int OrderQuantityColumnField = 4;
constexpr int OrderReferenceColumnField = 19;
constexpr int OrderSourceColumnField = 24;
constexpr int LastOrderedField = 34;
constexpr int CopiedWidthColumns = 56;
constexpr int OrderFileWrittenText = 4123; // "Le fichier", before the path
constexpr int MaxTypedPath = 250;
constexpr int ShownPathLength = 40;
constexpr int ShownPathTail = 37;

// A combo that asks for its one entry instead of dropping down.
class ChooserCombo : public QComboBox {
public:
    ChooserCombo(std::function<void()> choose, QWidget* parent) : QComboBox(parent), choose_(std::move(choose)) {}
    void showPopup() override { choose_(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Tab and Backtab go to the base class so that the focus can still leave the combo; any
        // other key opens the chooser, as a click does.
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
            QComboBox::keyPressEvent(event);
            return;
        }
        choose_();
    }

private:
    std::function<void()> choose_;
};

// The full path of the first file chosen, trimmed, or an empty string when the dialog gives none;
// callers take empty as "keep the present setting". The global source estimate file name is
// cleared on each call, even if nothing is chosen.
QString ChosenFile(const QString& extension, int filterText, int titleText)
{
    database::G().SourceEstimateFile.clear();
    ui::FileDialogRequest request;
    request.title = Text(titleText);
    request.filter = Text(filterText);
    request.folder = G().UserSettingsFolder;
    request.defaultSuffix = extension;
    const QStringList chosen = ui::GetOpenFileNames(request);
    return chosen.isEmpty() ? QString() : chosen.front().trimmed();
}

} // namespace

Commande::Commande(OrderSource source, QWidget* parent)
    : QDialog(parent), source_(std::move(source)), book_(std::make_unique<sheet::Workbook>())
{
    F1Book1 = new sheet::SheetView(book_.get(), this);
    SSFrame3 = new QGroupBox(this);
    Combo1 = new ChooserCombo([this] { ChooseOrderFormatFile(); }, SSFrame3);
    SSFrame1 = new QGroupBox(this);
    Combo2 = new ChooserCombo([this] { ChooseOrderProgram(); }, SSFrame1);
    SSFrame2 = new QGroupBox(this);
    Text1 = new QLineEdit(SSFrame2);
    Text1->setMaxLength(MaxTypedPath);
    SSFrame4 = new QGroupBox(this);
    Text2 = new QLineEdit(SSFrame4);
    Text2->setMaxLength(MaxTypedPath);
    SSFrame5 = new QGroupBox(this);
    SSCheck2 = new QCheckBox(SSFrame5);
    SSCheck3 = new QCheckBox(SSFrame5);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    Command2 = new QPushButton(this);
    Command3 = new QPushButton(this);
    // Single shot: the filling runs once, from the event loop, after the constructor has returned.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);

    for (auto [frame, control] : {std::pair<QGroupBox*, QWidget*>{SSFrame3, Combo1}, {SSFrame1, Combo2},
                                  {SSFrame2, Text1}, {SSFrame4, Text2}}) {
        auto* inside = new QVBoxLayout(frame);
        inside->addWidget(control);
    }
    auto* checks = new QVBoxLayout(SSFrame5);
    checks->addWidget(SSCheck2);
    checks->addWidget(SSCheck3);
    auto* settings = new QGridLayout;
    settings->addWidget(SSFrame3, 0, 0);
    settings->addWidget(SSFrame4, 0, 1);
    settings->addWidget(SSFrame1, 1, 0);
    settings->addWidget(SSFrame2, 1, 1);
    settings->addWidget(SSFrame5, 0, 2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(F1Book1, 1);
    layout->addLayout(settings);
    layout->addLayout(buttons);
    setFixedSize(900, 600);

    connect(Timer1, &QTimer::timeout, this, &Commande::Timer1_Timer);
    // Connected to clicked and not to toggled: the setChecked calls in Timer1_Timer emit no
    // clicked, so no refresh runs before the workbook has been read.
    connect(SSCheck2, &QCheckBox::clicked, this, &Commande::RefreshOrderSheet);
    connect(SSCheck3, &QCheckBox::clicked, this, &Commande::RefreshOrderSheet);
    connect(Command1, &QPushButton::clicked, this, &Commande::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Commande::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Commande::Command3_Click);
    // OneSelectionArea sets the selection itself; should that signal again, the second call finds
    // a single area and returns, which ends the recursion.
    connect(book_.get(), &sheet::Workbook::selectionChanged, this, [this] { OneSelectionArea(); });

    SetOrderDialogCaptions();
    // The sheet stays hidden and the frames and buttons disabled until Timer1_Timer has filled
    // them; on a failure there the dialog closes without enabling them.
    F1Book1->hide();
    for (QWidget* control : std::initializer_list<QWidget*>{SSFrame1, SSFrame2, SSFrame3, SSFrame4, SSFrame5,
                                                            Command1, Command2, Command3})
        control->setEnabled(false);
    database::CenterOnScreen(*this);
    Timer1->start();
}

// Defined here because the header only declares sheet::Workbook, and the unique_ptr needs the
// complete type to delete it.
Commande::~Commande() = default;

void Commande::SetOrderDialogCaptions()
{
    setWindowTitle(Text(2748));
    SSFrame3->setTitle(Text(2843));
    SSFrame1->setTitle(Text(5500));
    SSFrame2->setTitle(Text(4486));
    SSFrame4->setTitle(Text(1525));
    SSFrame5->setTitle(Text(2739));
    SSCheck2->setText(Text(6601));
    SSCheck3->setText(Text(6602));
    Command1->setText(Text(261));
    Command2->setText(Text(422));
    Command3->setText(Text(374));
}

// Writes a copy of the nomenclature to the work file and reads that file into the dialog's own
// workbook. Sheet, settings and controls are then filled in that order, and the controls are
// enabled last.
void Commande::Timer1_Timer()
{
    const QString work = G().TempFolder + QLatin1String(OrderWorkFile);
    QFile::remove(work);
    // Both filters must be set before RefreshOrderSheet below, which reads them to decide the
    // hidden rows.
    SSCheck2->setChecked(true);
    SSCheck3->setChecked(true);
    // Ends the dialog through done() and not reject(): reject() would take the still empty text
    // boxes as the typed settings and blank the arguments and the order file.
    const auto fail = [&](int text) {
        ui::MsgBox(Text(text) + QLatin1Char(' ') + work, ui::vbCritical);
        ui::Beep();
        done(Rejected);
    };
    try {
        sheet::Workbook copy;
        copy.copyFrom(source_.nomenclature);
        copy.write(work);
    } catch (const std::exception&) {
        fail(3287);
        return;
    }
    try {
        book_->read(work);
    } catch (const std::exception&) {
        fail(3447);
        return;
    }
    RefreshOrderSheet();
    const sheet::Sheet& nomenclature = source_.nomenclature.sheet(1);
    sheet::Sheet& order = book_->sheet(1);
    // RefreshOrderSheet sets widths up to the nomenclature's last column; this also covers the
    // columns after it, up to 56.
    for (int col = 1; col <= CopiedWidthColumns; ++col)
        order.setColWidth(col, col, nomenclature.colWidthSetting(col));
    // Settings that name no format (those of an older start) take the one shipped in the settings folder.
    if (const QString shipped = G().UserSettingsFolder + startup::ShippedOrderFormatName;
        G().OrderFormatFile.isEmpty() && QFileInfo::exists(shipped))
        G().OrderFormatFile = shipped;
    ShowPath(Combo1, G().OrderFormatFile);
    ShowPath(Combo2, G().OrderProgram);
    Text1->setText(G().OrderProgramArguments);
    Text2->setText(G().OrderFile);
    // Taken after the shipped format has been filled in, so that this substitution alone does not
    // count as a change to save.
    kept_ = {G().OrderFormatFile, G().OrderProgram, G().OrderProgramArguments, G().OrderFile};
    filled_ = true;
    F1Book1->show();
    for (QWidget* control : std::initializer_list<QWidget*>{SSFrame1, SSFrame2, SSFrame3, SSFrame4, SSFrame5,
                                                            Command1, Command2, Command3})
        control->setEnabled(true);
}

// Row and column visibility starts from the nomenclature, while quantities and texts are read from
// the order sheet. A quantity the user has set to 0 therefore hides its row at the next refresh.
void Commande::RefreshOrderSheet()
{
    const sheet::Sheet& nomenclature = source_.nomenclature.sheet(1);
    sheet::Sheet& order = book_->sheet(1);
    book_->setRepaint(false);
    const auto column = [this](int field) { return source_.columnOf(field); };
    // A field that is not shown reads as empty. With SSCheck2 checked and no reference column,
    // every row is hidden, and likewise for SSCheck3 and the source column.
    const auto text = [&](int row, int field) {
        return column(field) >= 1 ? order.text(row, column(field)).trimmed() : QString();
    };
    const QString grandTotal = Text(GrandTotalText).trimmed();
    const int lastRow = nomenclature.lastRow();
    for (int row = 1; row <= lastRow; ++row) {
        order.setRowHeight(row, row, nomenclature.rowHeightSetting(row));
        // The grand total row is known by its description text alone; the quantity tests come
        // next, so without a quantity column no row is left to order.
        const bool notOrdered = (!grandTotal.isEmpty() && text(row, OrderDescriptionColumnField) == grandTotal) ||
                                column(OrderQuantityColumnField) < 1 ||
                                order.number(row, column(OrderQuantityColumnField)) == 0 ||
                                (SSCheck2->isChecked() && text(row, OrderReferenceColumnField).isEmpty()) ||
                                (SSCheck3->isChecked() && text(row, OrderSourceColumnField).isEmpty());
        order.setRowHidden(row, row, nomenclature.rowHidden(row) || notOrdered);
    }
    const int lastCol = nomenclature.lastCol();
    for (int col = 1; col <= lastCol; ++col) {
        order.setColWidth(col, col, nomenclature.colWidthSetting(col));
        const int field = source_.fieldOfColumn(col);
        // Columns of no minute field (-1) and of fields above 34 are hidden, whatever the
        // nomenclature shows.
        order.setColHidden(col, col, nomenclature.colHidden(col) || field < 0 || field > LastOrderedField);
    }
    // At least one row and one column remain, even for an empty nomenclature.
    order.setRowCount(std::max(1, lastRow));
    order.setColCount(std::max(1, lastCol));
    order.setProtected(false);
    // The order of the two passes matters: everything is locked first, then the quantity column
    // opened. Reversed, the pass over the whole sheet would lock the quantities again.
    order.modifyFormat(sheet::Range::wholeSheet(), [](sheet::CellFormat& format) { format.locked = true; });
    if (const int quantity = column(OrderQuantityColumnField); quantity >= 1)
        order.modifyFormat(sheet::Range::cols(quantity, quantity), [](sheet::CellFormat& format) {
            format.locked = false;
            format.hidden = true;
        });
    order.setProtected(true);
    order.setActiveCell(1, 1);
    order.setTopLeft(1, 1);
    Command1->setFocus();
    OneSelectionArea();
    book_->setRepaint(true);
}

// Brings a multiple selection down to one block of rows: the first area, with one end moved to the
// active row. From rows 3 to 5, adding row 9 gives 3 to 9 and adding row 1 gives 1 to 5; from rows
// 3 to 8, adding row 5 gives 3 to 5. OrderedRows relies on this, as it reads the first area only.
void Commande::OneSelectionArea()
{
    sheet::Sheet& order = book_->sheet(1);
    sheet::Selection selection = order.selection();
    if (selection.areas.size() < 2)
        return;
    sheet::Range area = selection.areas.front();
    const int current = selection.active.row;
    if (area.row1 > current)
        area.row1 = current;
    else
        area.row2 = current;
    selection.areas = {area};
    order.setSelection(selection);
}

// The combo holds a display text, not the setting: a path over 40 characters shows as "..." and
// its last 37, again 40 in all. Read the path from the globals, not from the combo.
void Commande::ShowPath(QComboBox* combo, const QString& path)
{
    combo->clear();
    combo->addItem(path.size() > ShownPathLength ? QStringLiteral("...") + path.right(ShownPathTail) : path);
}

void Commande::TakeTypedSettings()
{
    G().OrderProgramArguments = Text1->text().trimmed();
    G().OrderFile = Text2->text().trimmed();
}

// Does nothing until Timer1_Timer has recorded the starting values. After a save the present
// values become the new reference, so a second call without a change writes nothing.
void Commande::SaveSettingsWhenChanged()
{
    const std::array<QString, 4> now{G().OrderFormatFile, G().OrderProgram, G().OrderProgramArguments,
                                     G().OrderFile};
    if (filled_ && now != kept_) {
        startup::SaveMainSettings();
        kept_ = now;
    }
}

// The rows to write, in sheet order. The ends may come in either order and reach far past the
// data, as with a whole-sheet selection, so they are sorted and cut to 1 and the last row; rows
// hidden by the filters or of no height are left out.
std::vector<int> Commande::OrderedRows() const
{
    const sheet::Sheet& order = book_->sheet(1);
    const sheet::Range area = order.selection().areas.front();
    const int first = std::min(area.row1, area.row2);
    const int last = std::min(std::max(area.row1, area.row2), order.lastRow());
    std::vector<int> rows;
    for (int row = std::max(1, first); row <= last; ++row)
        if (!order.rowHidden(row) && order.rowHeight(row) > 0)
            rows.push_back(row);
    return rows;
}

// Returns 0 when a setting is missing, the user declines or the format cannot be read, so that the
// callers neither start the program nor announce a file.
int Commande::WriteOrderFile()
{
    TakeTypedSettings();
    if (G().OrderFile.isEmpty()) {
        ui::MsgBox(Text(4124), ui::vbCritical);
        Text2->setFocus();
        return 0;
    }
    if (G().OrderFormatFile.isEmpty()) {
        ui::MsgBox(Text(4136), ui::vbCritical);
        Combo1->setFocus();
        return 0;
    }
    sheet::Sheet& order = book_->sheet(1);
    const sheet::Range area = order.selection().areas.front();
    // A selection within a single row is not taken as the user's pick: Yes widens it to the whole
    // sheet, any other answer writes nothing.
    if (area.row1 == area.row2) {
        if (ui::MsgBox(Text(6899) + QStringLiteral("\n\n") + Text(6791), ui::vbYesNo | ui::vbQuestion, Text(2740)) !=
            ui::vbYes) {
            Command1->setFocus();
            return 0;
        }
        // Must precede the OrderedRows call below, which reads the selection from the sheet
        // afresh.
        order.setSelection(sheet::Range::wholeSheet());
    }
    const QChar systemDecimal = G().DecimalSeparator.isEmpty() ? QLatin1Char('.') : G().DecimalSeparator.at(0);
    startup::FileFailure failure;
    const std::optional<OrderFormat> format = ReadOrderFormat(G().OrderFormatFile, systemDecimal, &failure);
    const auto report = [](const startup::FileFailure& f) {
        ui::MsgBox(Text(2513) + QStringLiteral("\n\n") + startup::ErrorNumberText(f), ui::vbCritical);
    };
    if (!format) {
        report(failure);
        return 0;
    }
    // The namespace is spelled out because the member of the same name hides the free function
    // that writes the file.
    const OrderWriteResult result =
        nomview::WriteOrderFile(*format, G().OrderFile, order, OrderedRows(), source_.columnOf, systemDecimal);
    if (result.oldFileKept)
        ui::MsgBox(Text(3436) + QLatin1Char(' ') + G().OrderFile, ui::vbCritical, Text(2118));
    if (result.failure)
        report(*result.failure);
    return result.rowsWritten;
}

void Commande::Command1_Click()
{
    if (WriteOrderFile() > 0) {
        const QString program = G().OrderProgram.trimmed();
        // The order file is already written here; without a program the method returns early, and
        // changed settings wait for a later button or reject().
        if (program.isEmpty()) {
            ui::MsgBox(Text(4261), ui::vbCritical);
            Combo2->setFocus();
            return;
        }
        // splitCommand keeps text in double quotes together, so an argument with spaces can be
        // typed as "a b".
        shell::StartProgram(program, QProcess::splitCommand(G().OrderProgramArguments));
    }
    SaveSettingsWhenChanged();
}

void Commande::Command2_Click()
{
    if (WriteOrderFile() > 0)
        ui::MsgBox(Text(OrderFileWrittenText) + QLatin1Char(' ') + G().OrderFile + QLatin1Char(' ') + Text(778),
                   ui::vbInformation);
    SaveSettingsWhenChanged();
}

void Commande::Command3_Click()
{
    reject();
}

// The typed texts are taken before the comparison, otherwise a change made only in the text boxes
// would not be noticed and saved.
void Commande::reject()
{
    TakeTypedSettings();
    SaveSettingsWhenChanged();
    QDialog::reject();
}

void Commande::ChooseOrderProgram()
{
    const QString chosen = ChosenFile(QStringLiteral("EXE"), 2884, 5501);
    if (chosen.isEmpty())
        return;
    // The global takes the full path and the combo its shortened form; the settings file is
    // written later, by SaveSettingsWhenChanged.
    G().OrderProgram = chosen;
    ShowPath(Combo2, chosen);
    Command1->setFocus();
}

void Commande::ChooseOrderFormatFile()
{
    const QString chosen = ChosenFile(QStringLiteral("TXT"), 2891, 1995);
    if (chosen.isEmpty())
        return;
    G().OrderFormatFile = chosen;
    ShowPath(Combo1, chosen);
    Command1->setFocus();
}

} // namespace nomview
