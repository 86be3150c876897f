/*
 * Lets the user pick either several article base files of a folder or one task of an estimate, and
 * leaves the answer in the shared startup globals. Each constructor builds its widgets and fills
 * its list or tree at once, so later changes on disk or in the estimate do not show in an open
 * dialog. The confirm handlers write the answer just before accept().
 */
#include "requests/Pickers.h"

#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace requests {

using startup::Text;

namespace {

constexpr int LastScreenPosition = 20000;

// Gives both dialogs the same bottom row: the stretch keeps the buttons together at the far end,
// and Enter triggers `ok`. Connecting `ok` is left to each dialog, because each builds its answer
// differently.
void AddButtons(QDialog& dialog, QVBoxLayout& layout, QPushButton* ok, QPushButton* cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout.addLayout(buttons);
    ok->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

} // namespace

GetMultiBases::GetMultiBases(const QString& folder, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GetMultiBases"));
    setWindowTitle(Text(1239));
    List1 = new QListWidget(this);
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Command1 = new QPushButton(Text(340), this);
    Command2 = new QPushButton(Text(143), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    AddButtons(*this, *layout, Command1, Command2);
    const QStringList bases =
        QDir(folder).entryList({QStringLiteral("*.TRB"), QStringLiteral("*.trb")}, QDir::Files, QDir::Name);
    for (const QString& base : bases)
        List1->addItem(base);
    // NoUpdate gives the keyboard a starting row without selecting it, so confirming at once
    // yields an empty reply.
    List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    startup::G().DialogReply.clear();
    connect(Command1, &QPushButton::clicked, this, [this] {
        QString reply;
        // Names are taken in list order, not click order, and each is followed by the separator,
        // even the last: A.TRB and B.TRB give "A.TRB ; B.TRB ; ".
        for (int row = 0; row < List1->count(); ++row)
            if (List1->item(row)->isSelected())
                reply += List1->item(row)->text() + QStringLiteral(" ; ");
        startup::G().DialogReply = reply;
        accept();
    });
}

Poste2::Poste2(const dao::Database& estimate, QWidget* parent) : QDialog(parent), estimate_(estimate)
{
    setObjectName(QStringLiteral("Poste2"));
    setWindowTitle(Text(5344));
    Outline = new QTreeWidget(this);
    Outline->header()->hide();
    Command1 = new QPushButton(Text(460), this);
    Command2 = new QPushButton(Text(143), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Outline);
    AddButtons(*this, *layout, Command1, Command2);
    resize(420, 440);

    dao::Recordset tasks = estimate_.OpenRecordset(
        QStringLiteral("SELECT WPRIndex, WPRPosOnScreen, WPRLabel, WPRThirdLines FROM WordProc "
                       "WHERE WPRPosOnScreen < ? ORDER BY WPRPosOnScreen, WPRIndex"),
        {LastScreenPosition}, dao::dbOpenSnapshot);
    // `levels[d]` is the latest item at depth d. Resizing to level + 1 drops the deeper items of a
    // finished branch and fills skipped depths with null: after depths 0, 1, 2, a task of depth 1
    // hangs under levels[0], while a depth 2 straight after a depth 0 finds levels[1] null and
    // becomes a top-level item.
    std::vector<QTreeWidgetItem*> levels;
    for (; !tasks.EOF_(); tasks.MoveNext()) {
        const QString key = tasks(0).Value().toString();
        const QString third = tasks(3).Value().toString();
        const QString text = tasks(2).Value().toString() + QStringLiteral(" [") +
                             (third.isEmpty() ? QString() : startup::ShortenTextAtWord(third, 60)) +
                             QStringLiteral(" ]");
        const int level = std::max(0, startup::GetTaskIndexDepth(key));
        levels.resize(std::size_t(level) + 1);
        QTreeWidgetItem* parentItem = level > 0 ? levels[std::size_t(level) - 1] : nullptr;
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(Outline);
        item->setText(0, text);
        item->setData(0, Qt::UserRole, key);
        item->setData(0, Qt::UserRole + 1, tasks(1).Value().toInt());
        levels[std::size_t(level)] = item;
    }
    Outline->expandAll();
    if (Outline->topLevelItemCount() > 0)
        Outline->setCurrentItem(Outline->topLevelItem(0));
    connect(Command1, &QPushButton::clicked, this, &Poste2::Choose);
    connect(Outline, &QTreeWidget::itemDoubleClicked, this, &Poste2::Choose);
}

void Poste2::Choose()
{
    const QTreeWidgetItem* item = Outline->currentItem();
    if (!item) {
        reject();
        return;
    }
    const int position = item->data(0, Qt::UserRole + 1).toInt();
    const QString key = item->data(0, Qt::UserRole).toString();
    // The tree is a snapshot, so the position must still hold the same key; otherwise the message
    // is shown and no answer is written.
    dao::Recordset task = estimate_.OpenRecordset(
        QStringLiteral("SELECT WPRIndex FROM WordProc WHERE WPRPosOnScreen = ?"), {position}, dao::dbOpenSnapshot);
    if (task.EOF_() || task(0).Value().toString() != key) {
        ui::MsgBox(Text(1233), ui::vbCritical);
        reject();
        return;
    }
    // indexOfTopLevelItem gives -1 for nested items, so just the first root counts as first, even
    // when it has children.
    const bool first = Outline->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) == 0;
    const int qualifier = first ? 655 : item->childCount() > 0 ? 612 : 668;
    startup::G().DialogReply = key;
    startup::G().DialogParam1 = item->text(0) + QLatin1Char(' ') + Text(qualifier);
    accept();
}

} // namespace requests
