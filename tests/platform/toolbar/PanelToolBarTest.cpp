// A tool bar that keeps its painted panel shows the pixels a plain QToolBar shows, in
// every place and state the style draws differently, and follows changes.
#include "platform/toolbar/PanelToolBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QPalette>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

using namespace toolbar;

namespace {

// Two windows alike, one of plain tool bars and one of tool bars that keep their panel.
class PanelToolBarTest : public testing::Test {
protected:
    // The bars are plain pointers: each is made as a child of the window, which deletes it. The
    // vector keeps the order of the places table, so equal indexes in the two windows mean twins.
    struct Window {
        std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
        std::vector<QToolBar*> bars;
    };

    // One function for both kinds of bar, so the windows can differ in nothing but the class of
    // their bars; any differing pixel then comes from that class.
    template <class Bar> static void Build(Window& w)
    {
        w.window->resize(640, 400);
        // Without animation the bars go straight to their places, and a grab cannot catch them
        // halfway.
        w.window->setAnimated(false);
        const struct {
            Qt::ToolBarArea area;
            bool breakBefore;
            bool movable;
        } places[] = {
            {Qt::TopToolBarArea, false, true},    {Qt::TopToolBarArea, false, false}, // one line: begin, end
            {Qt::TopToolBarArea, true, true},                                         // a line alone
            {Qt::BottomToolBarArea, false, true}, {Qt::LeftToolBarArea, false, true},
            {Qt::RightToolBarArea, false, false},
        };
        for (const auto& place : places) {
            auto* bar = new Bar(QStringLiteral("Bar"), w.window.get());
            bar->setMovable(place.movable);
            for (const char* text : {"Ouvrir", "Enregistrer", "Couper"})
                bar->addAction(QString::fromUtf8(text));
            // The break has to come before the bar: Qt adds it at the end of the area, and the bar
            // added next starts the new line. The other way round, the bar would join the line of
            // the first two.
            if (place.breakBefore)
                w.window->addToolBarBreak(place.area);
            w.window->addToolBar(place.area, bar);
            w.bars.push_back(bar);
        }
        w.window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    }

    void SetUp() override
    {
        Build<QToolBar>(plain);
        Build<PanelToolBar>(kept);
    }

    // Each bar of the kept window against its plain twin, grabbed twice (painted, then copied).
    void ExpectSamePixels(const char* when)
    {
        // A fatal check, because the loop uses one index for both vectors.
        ASSERT_EQ(plain.bars.size(), kept.bars.size());
        for (std::size_t i = 0; i < plain.bars.size(); ++i) {
            // Both sides are brought to one format, since images of different formats do not
            // compare equal; RGB32 also leaves the alpha channel out of the comparison.
            const QImage expected = plain.bars[i]->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int pass = 0; pass < 2; ++pass)
                EXPECT_EQ(kept.bars[i]->grab().toImage().convertToFormat(QImage::Format_RGB32), expected)
                    << when << ": bar " << i << ", pass " << pass;
        }
    }

    template <class Change> void ChangeBoth(Change change)
    {
        // The windows are changed through the same callable, so a test cannot alter one and forget
        // the other.
        for (Window* w : {&plain, &kept})
            for (QToolBar* bar : w->bars)
                change(*bar);
    }

    Window plain;
    Window kept;
};

TEST_F(PanelToolBarTest, EveryPlaceAndStateShowsThePlainToolBarsPixels)
{
    // The steps build on one another: each check follows a change to bars that have already been
    // painted, so a panel kept from the earlier state would show up as a difference.
    ExpectSamePixels("shown");

    ChangeBoth([](QToolBar& bar) { bar.setEnabled(false); });
    ExpectSamePixels("disabled");

    ChangeBoth([](QToolBar& bar) { bar.setEnabled(true); });
    ExpectSamePixels("enabled again");

    ChangeBoth([](QToolBar& bar) {
        QPalette palette = bar.palette();
        palette.setColor(QPalette::Window, QColor(0xE0, 0xD0, 0xA0));
        bar.setPalette(palette);
    });
    ExpectSamePixels("another palette");

    for (Window* w : {&plain, &kept}) {
        w->window->resize(800, 500);
        // Lets the event loop run, so that resize, layout and paint events are handled before the
        // bars are grabbed.
        QTest::qWait(20);
    }
    ExpectSamePixels("the window resized");
}

TEST_F(PanelToolBarTest, AToolBarExpandedToShowTheToolsItHasNoRoomForIsPaintedAsAPlainOne)
{
    // Bar 2 is the one alone on its line. With twelve more actions it has fifteen, too many for
    // the 640 pixel window, so Qt shows its extension button.
    for (Window* w : {&plain, &kept}) {
        for (int i = 0; i < 12; ++i)
            w->bars[2]->addAction(QStringLiteral("Outil %1").arg(i));
        QTest::qWait(20);
        // The button belongs to QToolBar itself and can be found only by the object name Qt gives
        // it.
        auto* extension = w->bars[2]->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_TRUE(extension && extension->isVisible());
        QTest::mouseClick(extension, Qt::LeftButton);
        QTest::qWait(20);
        // The checked button tells that the bar is really expanded; otherwise the comparison below
        // would pass on bars that are merely cut short.
        ASSERT_TRUE(extension->isChecked());
    }
    ExpectSamePixels("expanded");
}

} // namespace
