// The estimate window's bookmarks: the tools and the toolbar box wired to the
// bookmark procedures of the task folder.
#pragma once

#include "estimate/tasks/Bookmarks.h"
#include "estimate/tasks/TaskCommands.h"
#include "estimatewindow/EstimateSession.h"
#include "startup/MinuteSelection.h"
#include "startup/WindowSlots.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <span>
#include <utility>

class QWidget;

namespace calc {
class MinuteSheetHost;
struct MinutePosition;
} // namespace calc

namespace estimatewindow {

class BookmarksPart : public QObject, public tasks::BookmarkHost, public tasks::BookmarkCommands {
public:
    BookmarksPart(EstimateSession& session, calc::MinuteSheetHost& minuteSheet, QWidget* frame);

    void ConnectBookmarks();
    void AddBookmark() override;
    void RemoveZeBookmark() override;
    void ReachBookmarkLater(int index) override;
    // Packs the entries and refills the toolbar's bookmark box.
    void FillTheBookmarkBox();
    QTimer Timer12;
    void Timer12_Timer();

    // tasks::BookmarkHost
    std::span<QString> BookmarkEntries() override { return session_.Options.Bookmarks; }
    bool BookmarkLineRefused() override
    {
        auto* selection = session_.Window->Find<startup::MinuteSelection>();
        return selection && selection->OnLineZero();
    }
    QString BookmarkDescription() const override;
    std::pair<QString, int> OpenBookmarkedTask() override;
    const dao::Database& BookmarkDatabase() const override { return session_.WPRObject; }
    dao::Recordset& BookmarkMinuteTable() override { return session_.TableRecordset; }
    void BookmarksChanged() override { session_.Window->SetNeedToSave(); }
    void ShowBookmarkedLine(const QString& task, int line) override;

private:
    EstimateSession& session_;
    calc::MinuteSheetHost& minuteSheet_;
    QWidget* frame_;
    int TheBMKToReach = 0; // the entry chosen in the toolbar box, reached by Timer12
};

} // namespace estimatewindow
