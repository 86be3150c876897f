/*
 * Collects estimate files from several folders into one list and starts the ordering window on it.
 * Moving in the folder tree sets fileFolder_, from which ListFiles fills File1; Command1_Click
 * joins that folder to the selected names and puts full paths in List1, where the choice is kept.
 * A selection in one list clears the other, so adding and removing are not enabled together.
 * Command4_Click reads List1 and the radio buttons, refuses an empty list or a file that is open
 * in the program, and otherwise calls ShowOrderData while the chooser stays open.
 */
#include "ordering/MultiNomenclatures.h"

#include "database/DirectoryFiles.h"
#include "estimatefile/EstimateFileTools.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ordering {

using startup::Text;

namespace {

enum ChooserText {
    ChooserCaptionText = 5025,
    AllLinesText = 6377,
    AllForcedText = 6356,
    ForcedGroupsText = 3066,
    ChooserAddText = 130,
    ChooserRemoveText = 443,
    ChooserCloseText = 244,
    LaunchText = 329,
    EmptyListText = 947,
    OpenFileText = 4077,
    OpenFileMiddleText = 2579,
    OpenFileAdviceText = 3197,
    OpenFileTitleText = 3562,
};

// The dot belongs to the suffix and case is ignored: "house.dev" passes, "housedev" does not.
bool IsEstimateFile(const QString& name)
{
    return name.endsWith(QLatin1String(".DEV"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".DVZ"), Qt::CaseInsensitive);
}

} // namespace

MultiNomenclatures::MultiNomenclatures(OrderingContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    folders_ = new QFileSystemModel(this);
    // The model holds folders alone; the files of a folder are read separately by ListFiles.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath(QStringLiteral("/"));
    Dir1 = new QTreeView(this);
    Dir1->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column)
        Dir1->hideColumn(column);
    Dir1->header()->hide();
    File1 = new QListWidget(this);
    File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List1 = new QListWidget(this);
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting places each added path at once, so ChosenFiles and the search in FirstOpenFile
    // follow path order, not the order of adding.
    List1->setSortingEnabled(true);
    Text1 = new QLineEdit(this);
    Text1->setReadOnly(true);
    auto* options = new QGroupBox(this);
    auto* optionLayout = new QVBoxLayout(options);
    // The loop variable is a reference to the pointer, so this fills Option1 itself. The shared
    // parent makes the buttons exclude one another.
    for (QRadioButton*& option : Option1) {
        option = new QRadioButton(options);
        optionLayout->addWidget(option);
    }
    Option1[0]->setChecked(true);
    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command3 = new QPushButton(this);
    Command4 = new QPushButton(this);
    // Nothing is selected yet; the selection handlers enable these two.
    Command1->setEnabled(false);
    Command2->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Dir1, 0, 0);
    grid->addWidget(File1, 0, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(Command1);
    middle->addWidget(Command2);
    middle->addStretch();
    grid->addLayout(middle, 0, 2);
    grid->addWidget(List1, 0, 3);
    grid->addWidget(Text1, 1, 0, 1, 4);
    grid->addWidget(options, 2, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Command4);
    bottom->addWidget(Command3);
    grid->addLayout(bottom, 2, 3);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);

    SetChooserCaptions();
    resize(ui::TwipsToPixelsX(10000), ui::TwipsToPixelsY(6000));

    // This needs the selection model that setModel created; giving the tree another model later
    // would replace it and lose the connection.
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Dir1_Change(); });
    // The tree fills as its folders are read: it shows the start folder once that is read.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // Once the start folder has been read, folders the user opens must not pull the tree back
        // to the current one.
        if (pendingScroll_.isEmpty())
            return;
        Dir1->scrollTo(Dir1->currentIndex(), QAbstractItemView::PositionAtCenter);
        if (loaded == pendingScroll_)
            pendingScroll_.clear();
    });
    // Text1 gets a bare name from File1, but a full path from List1.
    connect(File1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Text1->setText(item->text()); });
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] { File1_SelectionChange(); });
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Text1->setText(item->text()); });
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] { List1_SelectionChange(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    const QString start = startup::G().EstimatesFolder;
    // Without a usable start folder File1 stays empty until the user picks one in the tree.
    if (!start.isEmpty() && QDir(start).exists())
        ShowFolder(start);
}

void MultiNomenclatures::SetChooserCaptions()
{
    setWindowTitle(Text(ChooserCaptionText));
    // The order of these three must match the checks in Command4_Click, which go by position: 1
    // gives AllForcedWord, 2 ForcedGroupsWord.
    Option1[0]->setText(Text(AllLinesText));
    Option1[1]->setText(Text(AllForcedText));
    Option1[2]->setText(Text(ForcedGroupsText));
    Command1->setText(Text(ChooserAddText));
    Command2->setText(Text(ChooserRemoveText));
    Command3->setText(Text(ChooserCloseText));
    Command4->setText(Text(LaunchText));
}

void MultiNomenclatures::ShowFolder(const QString& folder)
{
    // Command1_Click appends a file name directly, hence the closing slash. cleanPath drops one
    // already there, so "/jobs/north/" and "/jobs/north" both give "/jobs/north/".
    fileFolder_ = QDir::cleanPath(folder) + QLatin1Char('/');
    if (const QModelIndex index = folders_->index(QDir::cleanPath(folder)); index.isValid()) {
        // Without the blocker setCurrentIndex would run Dir1_Change, and the files would be listed
        // there and again at the end of this method.
        const QSignalBlocker quiet(Dir1->selectionModel());
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            Dir1->expand(parent);
        Dir1->setCurrentIndex(index);
        Dir1->scrollTo(index);
        // Folders read later can push the entry out of view, so the directoryLoaded handler
        // scrolls again until this path has been loaded.
        pendingScroll_ = QDir::cleanPath(folder);
    }
    ListFiles();
}

QStringList MultiNomenclatures::ChosenFiles() const
{
    QStringList files;
    for (int row = 0; row < List1->count(); ++row)
        files << List1->item(row)->text();
    return files;
}

void MultiNomenclatures::ClearChooserSelections()
{
    // Clearing List1 disables Command2 through its own handler. File1_SelectionChange returns
    // early on an empty selection, so Command1 has to be disabled by hand.
    File1->clearSelection();
    List1->clearSelection();
    Command1->setEnabled(false);
}

void MultiNomenclatures::Dir1_Change()
{
    // With no current entry the former folder is kept and listed again.
    if (const QModelIndex current = Dir1->currentIndex(); current.isValid())
        fileFolder_ = folders_->filePath(current) + QLatin1Char('/');
    ListFiles();
}

void MultiNomenclatures::ListFiles()
{
    File1->clear();
    const QDir folder(fileFolder_);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (IsEstimateFile(name))
            File1->addItem(name);
    // The new entries are unselected, and File1_SelectionChange does not switch the button off for
    // an empty selection.
    Command1->setEnabled(false);
}

void MultiNomenclatures::File1_SelectionChange()
{
    if (File1->selectedItems().isEmpty())
        return;
    Command1->setEnabled(true);
    // List1_SelectionChange stays silent during the clearing, so Command2 is disabled explicitly
    // below.
    const QSignalBlocker quiet(List1);
    List1->clearSelection();
    Command2->setEnabled(false);
}

void MultiNomenclatures::List1_SelectionChange()
{
    const bool chosen = !List1->selectedItems().isEmpty();
    // Unlike File1's handler, this one also acts on an empty selection, which
    // ClearChooserSelections relies on.
    Command2->setEnabled(chosen);
    if (!chosen)
        return;
    const QSignalBlocker quiet(File1);
    File1->clearSelection();
    Command1->setEnabled(false);
}

void MultiNomenclatures::Command1_Click()
{
    for (const QListWidgetItem* item : File1->selectedItems()) {
        const QString entry = fileFolder_ + item->text();
        // A path already in the list is skipped: choosing a.DEV in /jobs twice leaves one
        // "/jobs/a.DEV". The comparison takes the full path, so a file of the same name in another
        // folder is added.
        if (List1->findItems(entry, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            List1->addItem(entry);
    }
    ClearChooserSelections();
}

void MultiNomenclatures::Command2_Click()
{
    // selectedItems returns a separate list, so removing rows does not disturb the loop. takeItem
    // gives up ownership of the item, which must then be deleted here.
    for (QListWidgetItem* item : List1->selectedItems())
        delete List1->takeItem(List1->row(item));
    // The path shown may just have been removed; Text1 moves to the item that is current now, or
    // is emptied when there is none.
    const QListWidgetItem* current = List1->currentItem();
    Text1->setText(current ? current->text() : QString());
    Command2->setEnabled(false);
    List1->setFocus();
}

QString MultiNomenclatures::FirstOpenFile() const
{
    const auto& e = startup::G().Estimates;
    // The chosen files form the outer loop, so the result is the first in list order, whatever
    // slot it is open in. Free slots and slots without a file name are passed over.
    for (const QString& entry : ChosenFiles())
        for (int slot = 0; slot < e.slotCount(); ++slot) {
            if (!e.EstimateSlotInUse[std::size_t(slot)])
                continue;
            const QString open = startup::GetEstimateFileName(slot);
            if (!open.isEmpty() && estimatefile::SameFile(entry.trimmed(), open.trimmed()))
                return entry;
        }
    return {};
}

void MultiNomenclatures::Command4_Click()
{
    ClearChooserSelections();
    // The message boxes and the ordering window run while this method is still active; the
    // disabled button keeps a second launch from starting inside the first.
    Command4->setEnabled(false);
    Command3->setEnabled(true);
    if (List1->count() == 0) {
        ui::MsgBox(Text(EmptyListText), ui::vbCritical);
    } else if (const QString open = FirstOpenFile(); !open.isEmpty()) {
        // One open file is named at a time; a further one shows up at the next launch.
        ui::MsgBox(Text(OpenFileText) + startup::Space + open + startup::Space + Text(OpenFileMiddleText) +
                       QStringLiteral("\r\n") + Text(OpenFileAdviceText),
                   ui::vbInformation, Text(OpenFileTitleText));
    } else {
        // With neither the second nor the third option checked the mode word stays empty;
        // OrderModeOf receives it in ShowOrderData.
        const QString mode = Option1[1]->isChecked()   ? AllForcedWord
                             : Option1[2]->isChecked() ? ForcedGroupsWord
                                                       : QString();
        ShowOrderData(ChosenFiles(), mode, context_, this);
    }
    Command4->setEnabled(true);
    Command3->setEnabled(true);
}

void ShowMultiNomenclatures(const OrderingContext& context, QWidget* parent)
{
    // The chooser lives on the stack, so the list of chosen files is gone once this returns.
    MultiNomenclatures chooser(context, parent);
    database::RunModal(chooser);
}

} // namespace ordering
