/*
 * Builds a modal dialog that shows the bill's tasks as a tree and copies the coefficients held by
 * another dialog into a chosen task and its sub-tasks. Form_Load fills the tree once, storing only
 * each task's screen position, so Command1_Click looks the position up again to get the task's
 * current key. WriteBranch then updates the records under that key and the matching cells of the
 * pricing workbook's sheet 1. The coefficients are read from `source_` at each transfer, so that
 * dialog must outlive this one. The window's own task recordset is shared, and its index and
 * record are put back at the end.
 */
#include "estimate/bordereau/TransferCoeffs.h"

#include "estimate/bordereau/KBordereau.h"
#include "estimate/bordereau/PriceChain.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeWidget>

#include <vector>

namespace bordereau {

namespace {

using startup::Text;

constexpr int FirstBillPosition = 0, BillPositionLimit = 20000; // records from 20000 on are not tasks of the bill
constexpr int OutlineLineLength = 60;
constexpr int TransferTaskRowOffset = 3, TransferCoeffColumn = 7;
constexpr int PositionRole = Qt::UserRole;

// The text is cut at the first line break before it is shortened, so an item stays on one line;
// null lines count as empty text.
QString OutlineText(const dao::Recordset& task)
{
    const QVariant lines = task(QStringLiteral("WPRThirdLines")).Value();
    QString first = lines.isNull() ? QString() : lines.toString();
    if (const qsizetype end = first.indexOf(QRegularExpression(QStringLiteral("[\r\n]"))); end >= 0)
        first.truncate(end);
    return task(QStringLiteral("WPRLabel")).Value().toString() + QStringLiteral(" [") +
           startup::ShortenTextAtWord(first, OutlineLineLength) + QStringLiteral(" ]");
}

// The folder picture of an item with sub-items: open when expanded.
void SetOutlinePicture(QTreeWidgetItem* item)
{
    // The picture depends on the item's children and expansion, so call this again after either
    // changes.
    const QStyle* style = QApplication::style();
    if (item->childCount() == 0)
        item->setIcon(0, style->standardIcon(QStyle::SP_FileIcon));
    else
        item->setIcon(0, style->standardIcon(item->isExpanded() ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
}

} // namespace

TransferCoeffs::TransferCoeffs(startup::EstimateWindowBase& window, const KBordereau& source, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      window_(window), source_(source)
{
    setModal(true);
    setFixedSize(ui::TwipsToPixelsX(6090), ui::TwipsToPixelsY(6210));
    Outline1 = new QTreeWidget(this);
    Outline1->setHeaderHidden(true);
    Outline1->setGeometry(ui::TwipsToPixelsX(60), ui::TwipsToPixelsY(60), ui::TwipsToPixelsX(5955),
                          ui::TwipsToPixelsY(5535));
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setGeometry(ui::TwipsToPixelsX(60), ui::TwipsToPixelsY(5600), ui::TwipsToPixelsX(5955),
                        ui::TwipsToPixelsY(240));
    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command1->setGeometry(ui::TwipsToPixelsX(1500), ui::TwipsToPixelsY(5850), ui::TwipsToPixelsX(1335),
                          ui::TwipsToPixelsY(315));
    Command2->setGeometry(ui::TwipsToPixelsX(3255), ui::TwipsToPixelsY(5850), ui::TwipsToPixelsX(1335),
                          ui::TwipsToPixelsY(315));
    // Without auto-default, Enter on a focused button is not taken as a click on it and can reach
    // keyPressEvent.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &TransferCoeffs::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Outline1, &QTreeWidget::itemActivated, this, &TransferCoeffs::Command1_Click);
    connect(Outline1, &QTreeWidget::itemExpanded, this, &TransferCoeffs::Outline1_Expand);
    connect(Outline1, &QTreeWidget::itemCollapsed, this, &TransferCoeffs::Outline1_Collapse);
    Form_Load();
}

void TransferCoeffs::Form_Load()
{
    setWindowTitle(Text(5826));
    Label1->setText(Text(5820));
    Command1->setText(Text(404));
    Command2->setText(Text(445));
    database::CenterOnScreen(*this);
    // The window's own connection: a second one would wait on the minute's undo transaction.
    dao::Recordset tasks =
        PricingOf(window_).EstimateDatabase().OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    tasks.setIndex(QStringLiteral("ScreenIndex"));
    std::vector<QTreeWidgetItem*> lastAtDepth;
    for (tasks.MoveFirst(); !tasks.EOF_(); tasks.MoveNext()) {
        const int position = tasks(QStringLiteral("WPRPosOnScreen")).Value().toInt();
        // Records come in screen order, so the first position at the limit ends the bill.
        if (position >= BillPositionLimit)
            break;
        const int depth = std::max(1, startup::GetTaskIndexDepth(tasks(QStringLiteral("WPRIndex")).Value().toString()));
        QTreeWidgetItem* parent = nullptr;
        // Searches upwards for the nearest shallower task, because a depth can be skipped. With
        // tasks known at depths 1 and 2, a task of depth 4 starts at d = min(3, 2) = 2 and hangs
        // under the depth 2 task; if nothing is found it becomes a top-level item.
        for (int d = std::min(depth - 1, int(lastAtDepth.size())); d >= 1 && !parent; --d)
            parent = lastAtDepth[std::size_t(d - 1)];
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Outline1);
        item->setText(0, OutlineText(tasks));
        item->setData(0, PositionRole, position);
        // Resizing drops the deeper entries of the previous branch, so later tasks can't attach to
        // them. Growing leaves null in skipped depths, which the parent search passes over.
        lastAtDepth.resize(std::size_t(depth));
        lastAtDepth[std::size_t(depth - 1)] = item;
    }
    Outline1->expandAll();
    // Pictures are set in a pass of their own because child counts and expansion are final only
    // now.
    for (QTreeWidgetItemIterator it(Outline1); *it; ++it)
        SetOutlinePicture(*it);
    if (Outline1->topLevelItemCount() > 0)
        Outline1->setCurrentItem(Outline1->topLevelItem(0));
}

void TransferCoeffs::Command1_Click()
{
    const QTreeWidgetItem* chosen = Outline1->currentItem();
    if (!chosen) {
        ui::Beep();
        return;
    }
    const int position = chosen->data(0, PositionRole).toInt();
    QString key;
    try {
        dao::Recordset tasks =
            PricingOf(window_).EstimateDatabase().OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        tasks.setIndex(QStringLiteral("ScreenIndex"));
        tasks.Seek(u">=", {std::max(position, FirstBillPosition), QString()});
        // The ">=" seek can land on a later task: if position 12 is gone it may stop at 13, so the
        // position must match exactly before the key is used.
        if (tasks.NoMatch() || tasks(QStringLiteral("WPRPosOnScreen")).Value().toInt() != position) {
            ui::MsgBox(Text(2190), ui::vbCritical);
            reject();
            return;
        }
        key = tasks(QStringLiteral("WPRIndex")).Value().toString();
    } catch (const dao::Error&) {
        ui::Beep();
        return;
    }
    // Both buttons are disabled before processEvents, so a waiting click can't start a second
    // transfer or close the dialog during this one.
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    Outline1->hide();
    {
        const ui::BusyCursor busy;
        QCoreApplication::processEvents();
        WriteBranch(key);
        ui::WaitSeconds(1);
    }
    Outline1->show();
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    QCoreApplication::processEvents();
}

void TransferCoeffs::WriteBranch(const QString& key)
{
    PricingWindow& w = PricingOf(window_);
    dao::Recordset& windowTasks = w.TaskRecords();
    const QString windowIndex = windowTasks.Index();
    // Stays empty when the bookmark can't be read; then only the index is restored.
    QByteArray windowBookmark;
    try {
        windowBookmark = windowTasks.Bookmark();
    } catch (const dao::Error&) {
    }
    // The sheet shows one combined factor, while the records keep each coefficient apart: 1.1 and
    // 1.2 with the others at 1 give 1.32.
    double product = 1;
    for (int n = 1; n <= BordereauCoeffCount; ++n)
        product *= source_.CoeffValue(n);
    dao::Recordset tasks = w.EstimateDatabase().OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    tasks.setIndex(QStringLiteral("MasterIndex"));
    // A key uses two characters per depth, so the prefix is shared by the whole branch. For a key
    // "010200" of depth 2 it is "0102", which takes in "010201" but not "010300".
    const QString prefix = key.left(2 * startup::GetTaskIndexDepth(key));
    sheet::Sheet& taskSheet = w.PricingBook().sheet(1);
    for (tasks.Seek(u">=", {key, 0}); !tasks.NoMatch() && !tasks.EOF_(); tasks.MoveNext()) {
        const QString current = tasks(QStringLiteral("WPRIndex")).Value().toString();
        // The branch is contiguous in key order, so the first key outside it ends the loop; keys
        // starting with "FF" are end records and are never written.
        if (!current.startsWith(prefix) || current.startsWith(QLatin1String("FF")))
            break;
        tasks.Edit();
        for (int n = 1; n <= BordereauCoeffCount; ++n)
            SetBordereauCoeff(tasks, n, source_.CoeffValue(n), source_.CoeffText(n));
        tasks.Update();
        // The task at position 4 is written to row 7.
        taskSheet.setNumber(tasks(QStringLiteral("WPRPosOnScreen")).Value().toInt() + TransferTaskRowOffset,
                            TransferCoeffColumn, product);
    }
    // The selling prices apply the new coefficients at the next recalculation.
    startup::SetGlobalPVIsWrong(window_, true);
    try {
        // The index goes first, since changing it moves the current record and would undo the
        // bookmark.
        windowTasks.setIndex(windowIndex);
        if (!windowBookmark.isEmpty())
            windowTasks.setBookmark(windowBookmark);
    } catch (const dao::Error&) {
    }
}

// Also refreshes sub-items that are still expanded, going down level by level; leaves and
// collapsed children are skipped.
void TransferCoeffs::Outline1_Expand(QTreeWidgetItem* item)
{
    SetOutlinePicture(item);
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* child = item->child(i); child->childCount() > 0 && child->isExpanded())
            Outline1_Expand(child);
}

void TransferCoeffs::Outline1_Collapse(QTreeWidgetItem* item)
{
    SetOutlinePicture(item);
}

// Enter starts the transfer and stops here; other keys, such as Escape to close, keep QDialog's
// handling.
void TransferCoeffs::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Command1_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace bordereau
