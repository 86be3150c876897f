/*
 * Runs the modal dialog that edits a breakdown layout: which of four lists each kind belongs to,
 * four percentages and two exclusive options. A layout read from a file or built by default is
 * copied into the widgets, which then hold the only working state. Accepting or saving reads the
 * widgets back, checks the percentages and writes a file. Entries change list through a drag made
 * of a mouse press, a short timer and a release, all seen by the event filter.
 */
#include "printing/Decompo.h"

#include "database/DirectoryFiles.h"
#include "platform/ui/Ui.h"
#include "printing/BreakdownLayout.h"
#include "printing/PrintWindow.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace reports {

using startup::Text;

namespace {

constexpr int DragDelayMs = 200;
constexpr int PercentMaxLength = 5;
constexpr double MaxSplitPercent = 90;
constexpr double MaxAddOnsPercent = 95;
constexpr int PercentDecimals = 6;  // the boxes hold at most 5 characters
constexpr int LabourCodeBase = 100; // an entry's data: its supply kind, or 100 + its labour kind

// Packs a kind into one integer for the entry's data: supply kind 7 gives 7 and labour kind 7
// gives 107. KindOfEntry reverses it, which works only while supply kind numbers stay below 100.
int KindCode(const BreakdownKind& kind)
{
    return kind.Labour ? LabourCodeBase + kind.Number : kind.Number;
}

BreakdownKind KindOfEntry(int list, const QListWidgetItem& entry)
{
    const int code = entry.data(Qt::UserRole).toInt();
    const bool labour = code >= LabourCodeBase;
    return {list, labour, labour ? code - LabourCodeBase : code};
}

// A percentage as the user reads and types it, with the program's decimal separator.
QString PercentText(double value)
{
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

} // namespace

// Creates all widgets before any caption or value is set, because the filling methods use them
// without null checks. The estimate's slot is read once here and serves every later name lookup.
Decompo::Decompo(PrintWindow& window, QWidget* parent)
    : QDialog(parent), window_(window), slot_(window.PrintBase().QuotationID)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* lists = new QGridLayout;
    for (std::size_t i = 0; i < List1.size(); ++i) {
        Label1[i] = new QLabel(this);
        List1[i] = new QListWidget(this);
        List1[i]->setSortingEnabled(true);
        List1[i]->setMinimumSize(280, 170);
        // An item view receives its mouse events on its viewport, so the filter goes there and not
        // on the list itself.
        List1[i]->viewport()->installEventFilter(this);
        // Each list takes two grid rows, its label above it: list 3 has its label at row 2, column
        // 1 and its entries at row 3.
        const int row = int(i / 2) * 2;
        const int column = int(i % 2);
        lists->addWidget(Label1[i], row, column);
        lists->addWidget(List1[i], row + 1, column);
    }
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text3 = new QLineEdit(this);
    Text4 = new QLineEdit(this);
    auto* percentages = new QGridLayout;
    const std::array<QLineEdit*, 4> boxes = PercentBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->setAlignment(Qt::AlignRight);
        boxes[i]->setMaxLength(PercentMaxLength);
        boxes[i]->setFixedWidth(60);
        boxes[i]->installEventFilter(this);
        // Labels 2i and 2i+1 stand to the left and right of box i, the order in which the captions
        // are listed too.
        Label2[2 * i] = new QLabel(this);
        Label2[2 * i + 1] = new QLabel(this);
        percentages->addWidget(Label2[2 * i], int(i), 0);
        percentages->addWidget(boxes[i], int(i), 1);
        percentages->addWidget(Label2[2 * i + 1], int(i), 2);
    }
    auto* settings = new QVBoxLayout;
    settings->addLayout(percentages);
    for (const std::size_t i : {1, 0}) {
        SSCheck1[i] = new QCheckBox(this);
        settings->addWidget(SSCheck1[i]);
        // The clicked signal comes from the user's clicks and not from setChecked, so code that
        // ticks a box has to call SSCheck1_Click itself.
        connect(SSCheck1[i], &QCheckBox::clicked, this, &Decompo::SSCheck1_Click);
    }
    settings->addStretch();
    auto* buttons = new QHBoxLayout;
    for (std::size_t i = 0; i < Command1.size(); ++i) {
        Command1[i] = new QPushButton(this);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(int(i)); });
    }
    for (std::size_t i : {0, 1, 2})
        buttons->addWidget(Command1[i]);
    buttons->addStretch();
    buttons->addWidget(Command1[4]);
    buttons->addWidget(Command1[3]);
    Command1[4]->setDefault(true);
    Label3 = new QLabel(this);
    auto* top = new QHBoxLayout;
    top->addLayout(lists);
    top->addLayout(settings);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label3);
    layout->addLayout(buttons);
    Timer2 = new QTimer(this);
    Timer2->setSingleShot(true);
    Timer2->setInterval(DragDelayMs);
    connect(Timer2, &QTimer::timeout, this, &Decompo::Timer2_Timer);

    SetBreakdownDialogCaptions();
    BreakdownLayout stored;
    // Without a readable settings file the dialog opens on the default layout, with both options
    // unticked as they were created.
    if (ReadBreakdownLayout(BreakdownSettingsFile(), stored)) {
        FillLists(stored, false);
        ShowPercentages(stored);
        ShowOptions(stored.UseLineSellingPrices, stored.FitToTaskPrice);
    } else {
        BuildDefaultLayout();
    }
    SelectFirstEntries();
}

void Decompo::SetBreakdownDialogCaptions()
{
    setWindowTitle(Text(1979));
    const std::array<int, 4> headings{5895, 4610, 6136, 4611};
    for (std::size_t i = 0; i < Label1.size(); ++i)
        Label1[i]->setText(Text(headings[i]));
    const std::array<int, 8> percentages{1517, 106, 2959, 108, 3528, 108, 5884, 109};
    for (std::size_t i = 0; i < Label2.size(); ++i)
        Label2[i]->setText(Text(percentages[i]));
    SSCheck1[0]->setText(Text(1668));
    SSCheck1[1]->setText(Text(5856));
    const std::array<int, 5> commands{170, 235, 391, 143, 340};
    for (std::size_t i = 0; i < Command1.size(); ++i)
        Command1[i]->setText(Text(commands[i]));
}

std::array<QLineEdit*, 4> Decompo::PercentBoxes() const
{
    return {Text1, Text2, Text3, Text4};
}

// The kind code, its number and the kind's name in the estimate; the lines without a
// supply kind have their own entry. The default layout leaves out the names of text 6237.
QString Decompo::KindEntry(const BreakdownKind& kind, bool defaultLayout) const
{
    if (!kind.Labour && kind.Number == 0)
        return Text(2906);
    const startup::EstimateSlotArrays& estimates = startup::G().Estimates;
    QString name;
    if (slot_ >= 0 && slot_ < estimates.slotCount()) {
        const auto& names = kind.Labour ? estimates.HoursRateNames : estimates.SupplyKindNames;
        name = names[std::size_t(slot_)][std::size_t(kind.Number)];
    }
    const QString leftOut = Text(6237);
    // The empty test is needed because every string contains the empty one; without it, an empty
    // text 6237 would clear all labour names in the default layout.
    if (defaultLayout && kind.Labour && !leftOut.isEmpty() && name.contains(leftOut, Qt::CaseInsensitive))
        name.clear();
    return BreakdownKindLine(kind).mid(2) + QStringLiteral(" - ") + name;
}

void Decompo::ClearLists()
{
    for (QListWidget* list : List1)
        list->clear();
}

// Adds to whatever the lists hold, so a caller replacing a layout clears them first. The code
// stored with each entry is what gets saved; the visible text serves only for display and sorting.
// A kind's list number must be 0 to 3, as it indexes List1 unchecked.
void Decompo::FillLists(const BreakdownLayout& layout, bool defaultLayout)
{
    for (const BreakdownKind& kind : layout.Kinds) {
        auto* entry = new QListWidgetItem(KindEntry(kind, defaultLayout));
        entry->setData(Qt::UserRole, KindCode(kind));
        List1[std::size_t(kind.List)]->addItem(entry);
    }
}

void Decompo::ShowPercentages(const BreakdownLayout& layout)
{
    // This order must match PercentBoxes and the pointers in ValidateAndWrite, since the three are
    // paired by index alone.
    const std::array<double, 4> values{layout.SplitPercent, layout.AddOnPercent1, layout.AddOnPercent2,
                                       layout.MarkupPercent};
    const std::array<QLineEdit*, 4> boxes = PercentBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(PercentText(values[i]));
}

// The two options exclude each other: a ticked one disables the other.
void Decompo::ShowOptions(bool useLineSellingPrices, bool fitToTaskPrice)
{
    SSCheck1[0]->setChecked(fitToTaskPrice);
    // When a layout has both options set, fitting to the task price wins. Ticking both would leave
    // both boxes disabled, with no way for the user to untick either.
    SSCheck1[1]->setChecked(useLineSellingPrices && !fitToTaskPrice);
    SSCheck1_Click();
}

void Decompo::SSCheck1_Click()
{
    SSCheck1[0]->setEnabled(!SSCheck1[1]->isChecked());
    SSCheck1[1]->setEnabled(!SSCheck1[0]->isChecked());
}

void Decompo::SelectFirstEntries()
{
    for (QListWidget* list : List1)
        if (list->count() > 0)
            list->setCurrentRow(0);
}

// Replaces the lists and percentages but leaves the two option boxes as they are. The path label
// is emptied because the values shown no longer come from a chosen file.
void Decompo::BuildDefaultLayout()
{
    ClearLists();
    const BreakdownLayout layout = DefaultBreakdownLayout();
    FillLists(layout, true);
    ShowPercentages(layout);
    Label3->clear();
}

void Decompo::Command1_Click(int index)
{
    switch (index) {
    case 0: LoadSettingsFile(); break;
    case 1: SaveSettingsFile(); break;
    case 2:
        BuildDefaultLayout();
        SelectFirstEntries();
        break;
    case 3: reject(); break;
    // Button 4, the dialog's default button, arrives here. The dialog closes only if the layout
    // was valid and written; otherwise it stays open with the entries intact.
    default:
        if (ValidateAndWrite(BreakdownSettingsFile()))
            accept();
        break;
    }
}

// The file dialog of a .DCP file, in the folder of the estimate's last one; empty when cancelled.
QString Decompo::ChooseSettingsFile(bool save)
{
    ui::FileDialogRequest request;
    request.title = Text(save ? 2393 : 1503);
    request.filter = Text(save ? 2863 : 2864);
    request.defaultSuffix = QStringLiteral("DCP");
    startup::StartOpenDialogAt(request, window_.SharedDCPFile());
    if (save)
        return ui::GetSaveFileName(request);
    // An empty list of names yields an empty string here, which the callers take as a cancelled
    // dialog.
    return ui::GetOpenFileNames(request).value(0);
}

void Decompo::LoadSettingsFile()
{
    const QString path = ChooseSettingsFile(false);
    if (path.isEmpty())
        return;
    // The path is remembered even if reading then fails, so the next file dialog starts from it.
    // Saving differs: there the path is kept only after a successful write.
    window_.SharedDCPFile() = path;
    BreakdownLayout layout;
    // The file is read into a local layout before the lists are cleared, so a failed read leaves
    // the dialog's content unchanged.
    if (!ReadBreakdownLayout(path, layout)) {
        ui::MsgBox(Text(4171), ui::vbCritical);
        return;
    }
    ClearLists();
    FillLists(layout, false);
    ShowPercentages(layout);
    ShowOptions(layout.UseLineSellingPrices, layout.FitToTaskPrice);
    Label3->setText(path);
    SelectFirstEntries();
}

void Decompo::SaveSettingsFile()
{
    const QString path = ChooseSettingsFile(true);
    if (path.isEmpty())
        return;
    if (ValidateAndWrite(path)) {
        window_.SharedDCPFile() = path;
        Label3->setText(path);
    }
    SelectFirstEntries();
}

// Builds a layout from the widgets and writes it to the path. Nothing is written until both limits
// hold; a refused limit shows a message and moves the focus to the box concerned. False covers a
// failed write as well.
bool Decompo::ValidateAndWrite(const QString& path)
{
    BreakdownLayout layout;
    const std::array<double*, 4> values{&layout.SplitPercent, &layout.AddOnPercent1, &layout.AddOnPercent2,
                                        &layout.MarkupPercent};
    const std::array<QLineEdit*, 4> boxes = PercentBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        *values[i] = startup::ParseLocalNumber(QLatin1Char('0') + boxes[i]->text());
    if (layout.SplitPercent > MaxSplitPercent) {
        ui::MsgBox(Text(4339), ui::vbCritical);
        Text1->setFocus();
        return false;
    }
    const double addOns = layout.AddOnPercent1 + layout.AddOnPercent2 + layout.MarkupPercent;
    // Sums of decimal fractions can land a hair above the limit in binary, so the sum is rounded
    // first: exactly 95 passes and 95.01 is refused. The split percentage is not part of this sum.
    if (startup::RoundToDecimals(addOns, PercentDecimals) > MaxAddOnsPercent) {
        ui::MsgBox(Text(3957), ui::vbCritical);
        Text2->setFocus();
        return false;
    }
    // An entry's list number is taken from the widget that holds it now, so moving an entry is all
    // a drag has to do to change the layout.
    for (std::size_t list = 0; list < List1.size(); ++list)
        for (int row = 0; row < List1[list]->count(); ++row)
            layout.Kinds.push_back(KindOfEntry(int(list), *List1[list]->item(row)));
    layout.FitToTaskPrice = SSCheck1[0]->isChecked();
    layout.UseLineSellingPrices = SSCheck1[1]->isChecked();
    if (!WriteBreakdownLayout(path, layout)) {
        ui::MsgBox(Text(3307) + QLatin1Char(' ') + path, ui::vbCritical);
        return false;
    }
    return true;
}

// Returning true swallows the event. Key presses in the percentage boxes are filtered by
// character; on the lists' viewports, left-button presses and releases drive the drag, and other
// events take their usual course unless a drag is under way.
bool Decompo::eventFilter(QObject* watched, QEvent* event)
{
    const std::array<QLineEdit*, 4> boxes = PercentBoxes();
    const auto box = std::find(boxes.begin(), boxes.end(), watched);
    if (box != boxes.end() && event->type() == QEvent::KeyPress)
        return !PercentKeyAccepted(**box, *static_cast<QKeyEvent*>(event));
    const auto list =
        std::find_if(List1.begin(), List1.end(), [watched](QListWidget* l) { return l->viewport() == watched; });
    if (list == List1.end())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove)
        return dragging_; // the dragged entry stays selected
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    if (mouse.button() != Qt::LeftButton)
        return false;
    if (press) {
        // The press is also passed on to the list, which selects the entry under the pointer; that
        // selection is what a later drop moves.
        List1_MouseDown(int(list - List1.begin()));
        return false;
    }
    // Read before List1_MouseUp, which resets the flag. The release that ends a drag is swallowed,
    // while that of a plain click still reaches the list.
    const bool dragged = dragging_;
    // Qt sends the release to the widget where the button went down, even when the pointer is over
    // another list, so the position is made global to find the target.
    List1_MouseUp((*list)->viewport()->mapToGlobal(mouse.position().toPoint()));
    return dragged;
}

// Digits, control keys and one decimal separator; a comma or a full stop types the
// program's separator. False, after a beep for a refused key, when the key is handled here.
bool Decompo::PercentKeyAccepted(QLineEdit& box, const QKeyEvent& key)
{
    const QString text = key.text();
    // Arrow keys carry no text and Backspace or Ctrl combinations give codes below 32; these go
    // through to the box unchanged.
    if (text.size() != 1 || text[0].unicode() < 32)
        return true;
    const QChar c = text[0];
    const QString& separator = startup::G().DecimalSeparator;
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
        if (box.text().contains(separator))
            ui::Beep();
        else
            box.insert(separator);
        return false;
    }
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    ui::Beep();
    return false;
}

// Only arms the drag: it begins if the button is still down when the timer fires after 200 ms, so
// a quick click just selects.
void Decompo::List1_MouseDown(int index)
{
    dragSource_ = index;
    dragging_ = false;
    Timer2->start();
}

void Decompo::Timer2_Timer()
{
    if (dragSource_ < 0)
        return;
    dragging_ = true;
    List1[std::size_t(dragSource_)]->viewport()->setCursor(Qt::DragMoveCursor);
}

void Decompo::List1_MouseUp(const QPoint& globalPosition)
{
    // Stopping the timer keeps a short click from turning into a drag after the button is up. The
    // source is copied before its reset because the drop below still needs it.
    Timer2->stop();
    const int source = dragSource_;
    dragSource_ = -1;
    if (!dragging_)
        return;
    dragging_ = false;
    List1[std::size_t(source)]->viewport()->unsetCursor();
    // A release outside all four lists matches none of them, and the entry stays where it was.
    for (std::size_t i = 0; i < List1.size(); ++i)
        if (List1[i]->rect().contains(List1[i]->mapFromGlobal(globalPosition)))
            List1_DragDrop(source, int(i));
}

// The source list's selected entry moves to the target list, which keeps its order.
void Decompo::List1_DragDrop(int source, int target)
{
    if (target == source) {
        ui::Beep();
        return;
    }
    QListWidget& from = *List1[std::size_t(source)];
    QListWidgetItem* entry = from.currentItem();
    if (entry == nullptr || !entry->isSelected())
        return;
    // takeItem gives up ownership of the entry and addItem passes it to the target, so the same
    // object moves with its stored code and nothing is copied or deleted.
    List1[std::size_t(target)]->addItem(from.takeItem(from.row(entry)));
}

// The dialog lives on this function's stack and keeps a reference to the print window, which must
// therefore exist until the dialog has closed.
void ShowDecompo(PrintWindow& window, QWidget* parent)
{
    Decompo dialog(window, parent);
    database::RunModal(dialog);
}

} // namespace reports
