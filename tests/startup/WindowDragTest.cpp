/*
 * Checks the drag data passed between windows: a kind and a slot are written into mime data and
 * read back, and such a pair is used to look up the source window in the registry for that kind.
 * Data that this process did not write, or that is cut short, must read as nothing.
 */
#include "startup/WindowDrag.h"

#include "startup/Globals.h"

#include <gtest/gtest.h>
#include <memory>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QWidget>

using namespace startup;

TEST(WindowDragTest, CarriesKindAndSlotAndRefusesForeignData)
{
    for (const auto kind : {DragSourceKind::ArticleSheet, DragSourceKind::GroupList, DragSourceKind::GroupTree}) {
        std::unique_ptr<QMimeData> data(MakeWindowDragData({kind, 3}));
        const auto source = ReadWindowDragData(data.get());
        ASSERT_TRUE(source);
        EXPECT_EQ(source->kind, kind);
        EXPECT_EQ(source->slot, 3);
    }

    EXPECT_FALSE(ReadWindowDragData(nullptr));
    QMimeData text;
    text.setText(QStringLiteral("articles"));
    EXPECT_FALSE(ReadWindowDragData(&text));

    // Same format written by another process, and a truncated payload.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // An 8-byte process mark, then kind and slot at 4 bytes each; -1 is not the mark this process
    // writes.
    out << qint64(-1) << qint32(1) << qint32(0);
    QMimeData foreign;
    foreign.setData(QString::fromLatin1(WindowDragMimeType), bytes);
    EXPECT_FALSE(ReadWindowDragData(&foreign));
    // Five bytes end inside the first field.
    foreign.setData(QString::fromLatin1(WindowDragMimeType), bytes.left(5));
    EXPECT_FALSE(ReadWindowDragData(&foreign));
}

namespace {

class ArticleWindowStandIn : public QWidget, public DragSourceWindow {
public:
    void ReinitTimer10() override {}
    void InsertFromMinute() override { ++insertions; }
    int insertions = 0;
};

} // namespace

TEST(WindowDragTest, FindsTheSourceWindowByKindAndSlot)
{
    auto& windows = G().ArticleWindows;
    ArticleWindowStandIn window;
    windows.assign(2, nullptr);
    windows[1] = &window;

    // Asserted, because the next line calls through the result.
    ASSERT_EQ(DragSourceWindowOf({DragSourceKind::ArticleSheet, 1}), &window);
    DragSourceWindowOf({DragSourceKind::ArticleSheet, 1})->InsertFromMinute();
    EXPECT_EQ(window.insertions, 1);
    EXPECT_EQ(DragSourceWindowOf({DragSourceKind::ArticleSheet, 0}), nullptr); // empty slot
    EXPECT_EQ(DragSourceWindowOf({DragSourceKind::ArticleSheet, 7}), nullptr); // past the registry
    EXPECT_EQ(DragSourceWindowOf({DragSourceKind::GroupList, 1}), nullptr);    // another registry
    // Leaves the shared registry with one empty slot, so it no longer refers to the local window.
    windows.assign(1, nullptr);
}
