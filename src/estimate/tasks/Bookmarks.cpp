/*
 * Keeps a list of bookmark entries, each a time stamp, a bar and a caption, and ties an entry to a
 * minute line by writing the same stamp into that line's mark field. AddBookmark writes both
 * sides, FindBookmarkedLine looks the stamp up again, and ReachBookmark drops an entry whose line
 * is not found. Changes to the list end in FillTheBookmarkBox, which closes gaps and rebuilds the
 * toolbar box, so that a row in the box is also an index into the entries. RemoveBookmark is the
 * dialog that deletes one or all of them.
 */
#include "estimate/tasks/Bookmarks.h"

#include "estimate/minute/MinuteTypedValues.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tasks {

using startup::Text;

namespace {

constexpr QChar BookmarkSeparator = u'|';
constexpr int BookmarkShownLimit = 255;
constexpr int BookmarkTaskKeyLength = 16;
constexpr int BookmarkLastLine = 9999;
constexpr int RemovalDelayMs = 250;

enum BookmarkText : int {
    RemoveSelectedText = 439,
    CloseText = 143,
    NoBookmarkText = 1345,
    LineGoneText = 4281,
    NoBookmarkTitle = 5273,
    LineGoneTitle = 6021,
    RemoveAllText = 6167,
    RemovalTitle = 6199,
    BookmarksFullText = 6842,
};

int FirstFreeBookmark(std::span<const QString> entries)
{
    const auto free = std::find_if(entries.begin(), entries.end(), [](const QString& e) { return e.isEmpty(); });
    return free == entries.end() ? -1 : int(free - entries.begin());
}

QString TaskLabelOf(const dao::Database& estimate, const QString& key)
{
    QString label;
    dao::ErrorNumberOf([&] {
        dao::Recordset r = estimate.OpenRecordset(QStringLiteral("SELECT WPRLabel FROM WordProc WHERE WPRIndex = ?"),
                                                  {key}, dao::dbOpenSnapshot);
        if (!r.EOF_())
            label = r(0).Value().toString();
    });
    return label.trimmed();
}

// Changes the toolbar box without them being taken for a choice of the user.
template <class Change> void ChangeBookmarkBoxQuietly(Change change)
{
    // MenusReady goes back to what it was rather than to true, so a call made while it is off does
    // not switch it on.
    startup::Globals& g = startup::G();
    const bool menusWereReady = std::exchange(g.MenusReady, false);
    change();
    g.MenusReady = menusWereReady;
}

double SecondsSinceMidnight()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

// The time of day, moved on by milliseconds while another bookmark holds it: two
// bookmarks added within one millisecond must not share the stamp that identifies them.
double UnusedStamp(std::span<const QString> entries)
{
    double seconds = SecondsSinceMidnight();
    const auto taken = [&] {
        return std::ranges::any_of(entries, [&](const QString& e) { return StampOfBookmark(e) == seconds; });
    };
    // Rounding to whole milliseconds first keeps binary fractions from building up: 36000.123
    // becomes 36000123, then 36000124, then 36000.124. The loop ends because the entries are
    // finite in number.
    while (taken())
        seconds = (std::round(seconds * 1000) + 1) / 1000;
    return seconds;
}

} // namespace

QString BookmarkStamp(double seconds)
{
    // 36000.5 becomes "36000,500000" where the separator is a comma; StampOfBookmark reads comma
    // and point alike.
    return QString::number(seconds, 'f', 6).replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

QString BookmarkCaption(const QString& description, const QString& label)
{
    QString shown = description.trimmed();
    if (shown.size() > BookmarkCaptionLimit)
        shown = shown.left(BookmarkCaptionCut) + QStringLiteral("...");
    return shown + QStringLiteral(" [") + label.trimmed() + QLatin1Char(']');
}

// Reads the part before the bar; 0 stands for no usable stamp, whether the bar is lacking, the
// text is no number or the value is not positive.
double StampOfBookmark(const QString& entry)
{
    const qsizetype bar = entry.indexOf(BookmarkSeparator);
    if (bar < 0)
        return 0;
    QString stamp = entry.left(bar).trimmed();
    stamp.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = stamp.toDouble(&ok);
    return ok && value > 0 ? value : 0;
}

QString CaptionOfBookmark(const QString& entry)
{
    return startup::ProperCase(entry.mid(entry.indexOf(BookmarkSeparator) + 1).left(BookmarkShownLimit).trimmed());
}

void FillTheBookmarkBox(std::span<QString> entries, toolbar::Tool* box)
{
    // Moves the filled entries to the front in their present order, even when there is no box to
    // fill: A, empty, B becomes A, B, empty.
    const auto firstFree =
        std::stable_partition(entries.begin(), entries.end(), [](const QString& e) { return !e.isEmpty(); });
    std::fill(firstFree, entries.end(), QString());
    if (!box)
        return;
    ChangeBookmarkBoxQuietly([&] {
        box->clearItems();
        for (auto e = entries.begin(); e != firstFree; ++e)
            box->addItem(CaptionOfBookmark(*e));
        box->setListIndex(box->itemCount() > 0 ? 0 : -1);
        box->setEnabled(firstFree != entries.begin());
    });
}

bool AddBookmark(BookmarkHost& host, toolbar::Tool* box)
{
    if (host.BookmarkLineRefused())
        return false;
    std::span<QString> entries = host.BookmarkEntries();
    // Tested before the task is opened or a stamp written, so a full list leaves the minute line
    // unmarked.
    if (FirstFreeBookmark(entries) < 0) {
        ui::MsgBox(Text(BookmarksFullText), ui::vbExclamation, QString());
        return false;
    }
    const QString description = host.BookmarkDescription();
    const auto [key, line] = host.OpenBookmarkedTask();
    const QString caption = BookmarkCaption(description, TaskLabelOf(host.BookmarkDatabase(), key));
    QString stamp = BookmarkStamp(UnusedStamp(entries));

    dao::Recordset& table = host.BookmarkMinuteTable();
    double previous = 0;
    dao::ErrorNumberOf([&] { previous = minute::ReadMinuteLineField(table, key, line, BookmarkMarkField).toDouble(); });
    // The line already carries a stamp: the entry holding it goes, since the field is about to be
    // overwritten and the old stamp would no longer lead to this line.
    if (previous > 0)
        for (QString& entry : entries)
            if (StampOfBookmark(entry) == previous)
                entry.clear();
    minute::WriteFieldInMinuteLine(table, key, line, BookmarkMarkField, stamp);
    const QString added = stamp + BookmarkSeparator + caption;
    entries[std::size_t(FirstFreeBookmark(entries))] = added;

    host.BookmarksChanged();
    FillTheBookmarkBox(entries, box);
    // The refill selected the first row, so the new bookmark is selected afterwards, looked up
    // again because closing the gaps may have moved it.
    if (box)
        ChangeBookmarkBoxQuietly(
            [&] { box->setListIndex(int(std::find(entries.begin(), entries.end(), added) - entries.begin())); });
    return true;
}

std::optional<std::pair<QString, int>> FindBookmarkedLine(const dao::Database& estimate,
                                                          std::span<const QString> entries, int index)
{
    if (index < 0 || index >= int(entries.size()))
        return std::nullopt;
    const double stamp = StampOfBookmark(entries[std::size_t(index)]);
    if (stamp <= 0)
        return std::nullopt;
    std::optional<std::pair<QString, int>> found;
    dao::ErrorNumberOf([&] {
        dao::Recordset r = estimate.OpenRecordset(
            QStringLiteral("SELECT TaskIndex, LineNumber FROM Minute WHERE FreeUSERNumField60 = ?"), {stamp},
            dao::dbOpenSnapshot);
        if (!r.EOF_())
            found.emplace(r(0).Value().toString(), r(1).Value().toInt());
    });
    // A hit counts only with a 16-character task key and a line from 1 to 9999; anything else is
    // treated as not found.
    if (found &&
        (found->first.size() != BookmarkTaskKeyLength || found->second < 1 || found->second > BookmarkLastLine))
        return std::nullopt;
    return found;
}

void ReachBookmark(BookmarkHost& host, int index, toolbar::Tool* box)
{
    std::span<QString> entries = host.BookmarkEntries();
    if (const auto line = FindBookmarkedLine(host.BookmarkDatabase(), entries, index)) {
        host.ShowBookmarkedLine(line->first, line->second);
        return;
    }
    // A bad index and a lost line both come back as nothing; this test keeps the former silent and
    // lets only a real slot reach the message and the removal.
    if (index < 0 || index >= int(entries.size()))
        return;
    ui::MsgBox(Text(LineGoneText), ui::vbInformation, Text(LineGoneTitle));
    entries[std::size_t(index)].clear();
    FillTheBookmarkBox(entries, box);
}

// The entries are a view, so the caller's storage, like the box, must outlive the dialog. The list
// is filled 250 ms later by the timer, with the buttons disabled until then: reject(), called when
// there is nothing to list, can close the dialog only once it is running.
RemoveBookmark::RemoveBookmark(std::span<QString> entries, toolbar::Tool* box, QWidget* parent)
    : QDialog(parent), entries_(entries), box_(box)
{
    setWindowTitle(Text(RemovalTitle));
    List1 = new QListWidget(this);
    Command1 = new QPushButton(Text(RemoveSelectedText), this);
    Command2 = new QPushButton(Text(CloseText), this);
    Command3 = new QPushButton(Text(RemoveAllText), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(buttons);
    EnableButtons(false);
    connect(Command1, &QPushButton::clicked, this, &RemoveBookmark::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &RemoveBookmark::Command3_Click);
    Timer1.setSingleShot(true);
    Timer1.setInterval(RemovalDelayMs);
    connect(&Timer1, &QTimer::timeout, this, &RemoveBookmark::Timer1_Timer);
    Timer1.start();
}

void RemoveBookmark::EnableButtons(bool on)
{
    for (QPushButton* button : {Command1, Command2, Command3})
        button->setEnabled(on);
}

void RemoveBookmark::Timer1_Timer()
{
    Timer1.stop();
    // Empty entries are skipped here, while Command1_Click uses the row as an index into entries_;
    // the two agree as long as the entries have no gaps, the state FillTheBookmarkBox leaves.
    for (const QString& entry : entries_)
        if (!entry.isEmpty())
            List1->addItem(CaptionOfBookmark(entry));
    if (List1->count() > 0) {
        List1->setCurrentRow(0);
        EnableButtons(true);
        return;
    }
    ui::MsgBox(Text(NoBookmarkText), ui::vbExclamation, Text(NoBookmarkTitle));
    reject();
}

void RemoveBookmark::Command1_Click()
{
    // With no row selected, currentRow is -1 and no entry is removed, though the box is still
    // rebuilt and the dialog accepted.
    const int selected = List1->currentRow();
    if (selected >= 0 && selected < int(entries_.size()))
        entries_[std::size_t(selected)].clear();
    FillTheBookmarkBox(entries_, box_);
    accept();
}

void RemoveBookmark::Command3_Click()
{
    // Empties the entries only; the stamps in the minute lines stay, and AddBookmark overwrites
    // one when its line is marked again.
    std::fill(entries_.begin(), entries_.end(), QString());
    FillTheBookmarkBox(entries_, box_);
    accept();
}

} // namespace tasks
