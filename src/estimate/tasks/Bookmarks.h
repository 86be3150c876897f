// The bookmarks of an estimate: up to 25 entries "stamp|caption", each stamp
// also stored in field FreeUSERNumField60 of its minute line, listed in the
// toolbar box "ID_Bookmark" and reached from anywhere in the estimate.
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <optional>
#include <span>
#include <utility>

class QListWidget;
class QPushButton;

namespace toolbar {
class Tool;
} // namespace toolbar

namespace tasks {

// Field FreeUSERNumField60 of table Minute: the stamp of the line's bookmark.
constexpr int BookmarkMarkField = 95;
constexpr int BookmarkCaptionLimit = 40;
constexpr int BookmarkCaptionCut = 37;

// What the bookmarks need of the estimate window.
class BookmarkHost {
public:
    virtual ~BookmarkHost() = default;
    // The window's entries (an empty text is a free entry).
    virtual std::span<QString> BookmarkEntries() = 0;
    // True (after its message) when the current minute row is a task's header line.
    virtual bool BookmarkLineRefused() = 0;
    // The description cell of the current minute row.
    virtual QString BookmarkDescription() const = 0;
    // Opens the task of the current line; answers its task key and line number.
    virtual std::pair<QString, int> OpenBookmarkedTask() = 0;
    virtual const dao::Database& BookmarkDatabase() const = 0;
    // The Minute table recordset, on its index on task and line.
    virtual dao::Recordset& BookmarkMinuteTable() = 0;
    virtual void BookmarksChanged() = 0; // the estimate needs a save
    // Makes line (task, line) the current minute row, binding the sheet to its task when needed.
    virtual void ShowBookmarkedLine(const QString& task, int line) = 0;
};

// The seconds since midnight in the six-decimal format, with the user's decimal separator.
QString BookmarkStamp(double seconds);
// The caption of a line: its description (cut past 40 characters) and " [label]".
QString BookmarkCaption(const QString& description, const QString& label);
// The stamp of an entry (0 when it has none).
double StampOfBookmark(const QString& entry);
// The caption of an entry as the lists show it.
QString CaptionOfBookmark(const QString& entry);

// Packs the used entries to the front and refills the toolbar box (null: packs only).
void FillTheBookmarkBox(std::span<QString> entries, toolbar::Tool* box);

// Adds a bookmark on the current minute line; false when nothing was added.
bool AddBookmark(BookmarkHost& host, toolbar::Tool* box);

// The line (task key, line number) entry `index` marks; nothing when no line carries its stamp.
std::optional<std::pair<QString, int>> FindBookmarkedLine(const dao::Database& estimate,
                                                          std::span<const QString> entries, int index);

// Goes to the line of entry `index`; a bookmark whose line has gone is removed after a message.
void ReachBookmark(BookmarkHost& host, int index, toolbar::Tool* box);

// The removal dialog: removes the selected bookmark or all of them.
class RemoveBookmark : public QDialog {
    Q_OBJECT

public:
    RemoveBookmark(std::span<QString> entries, toolbar::Tool* box, QWidget* parent = nullptr);

    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr; // remove the selected one
    QPushButton* Command2 = nullptr; // close
    QPushButton* Command3 = nullptr; // remove all
    QTimer Timer1;                   // fills the list once the dialog shows

    void Timer1_Timer();
    void Command1_Click();
    void Command3_Click();

private:
    void EnableButtons(bool on);

    std::span<QString> entries_;
    toolbar::Tool* box_ = nullptr;
};

} // namespace tasks
