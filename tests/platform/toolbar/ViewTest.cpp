// The Qt rendering, offscreen: clicks and combo choices reach the model's
// events, the widgets follow the model, pop-ups open at their point.
#include "platform/toolbar/ToolBarView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

using namespace toolbar;

namespace {

// Runs a real QMainWindow with a ToolBarView over a model. Tests act from either end: they trigger
// actions and widgets and read the model and its events, or change the model and look at the
// widgets. Since handlers write to the same event list, its order shows how nested events follow
// each other.
class ToolBarViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        Band* bar = model.addBand("Menu", BandKind::MenuBar);
        Band* general = model.addBand("General", BandKind::ToolBar);
        Band* poste = model.addBand("Poste", BandKind::ToolBar);
        struct {
            const char* id;
            ToolKind kind;
            const char* caption;
        } const tools[] = {
            {"ID_Fichier", ToolKind::Menu, "&Fichier"},
            {"ID_Ecran", ToolKind::Menu, "Fe&nêtre"},
            {"ID_PopUpEditBordereau", ToolKind::Menu, "PopUp"},
            {"ID_Open", ToolKind::Button, "&Ouvrir"},
            {"ID_Save", ToolKind::Button, "&Enregistrer"},
            {"ID_Bold", ToolKind::StateButton, "Gras"},
            {"ID_Cut", ToolKind::Button, "Couper"},
            {"ID_Zoom", ToolKind::ComboBox, "Zoom"},
            {"ID_Situation", ToolKind::Label, "SITUATION DE TRAVAUX"},
        };
        // The result of addTool() is used at once, so each ID in the table must be new and not
        // empty.
        for (const auto& t : tools)
            model.addTool(t.id, t.kind)->setCaptionEverywhere(t.caption);
        for (const char* id : {"ID_Fichier", "ID_Ecran", "ID_PopUpEditBordereau", "ID_Situation"})
            bar->appendTool(id);
        // The File menu gets four entries: Open, Save, a separator and the zoom combo. Open, Save
        // and Zoom also stand on a toolbar, which gives each of them two instances to keep in
        // step.
        Band* fichier = model.tool("ID_Fichier")->menuBand();
        fichier->appendTool("ID_Open");
        fichier->appendTool("ID_Save");
        fichier->appendSeparator();
        fichier->appendTool("ID_Zoom");
        model.tool("ID_PopUpEditBordereau")->menuBand()->appendTool("ID_Cut");
        model.tool("ID_PopUpEditBordereau")->menuBand()->appendTool("ID_Bold");
        // Hidden on the menu bar, yet still there to be opened as a pop-up at a given point.
        model.tool("ID_PopUpEditBordereau")->setVisible(false);
        for (const char* id : {"ID_Open", "ID_Save", "separator", "ID_Bold"})
            general->appendTool(id);
        poste->appendTool("ID_Zoom");
        poste->appendTool("ID_Cut");
        // Row 1, position 0: the second line of the top area, below General.
        poste->setDock(DockArea::Top, 1, 0);
        Tool* zoom = model.tool("ID_Zoom");
        for (const char* z : {"50 %", "75 %", "100 %"})
            zoom->addItem(z);
        zoom->setWidth(60);
        model.tool("ID_Situation")->setTextColor(QColor(0, 128, 0));

        model.ToolClick = [this](const QString& id) { events << "click " + id; };
        model.ComboChange = [this](const QString& id) {
            events << QString("change %1 %2 %3").arg(id).arg(model.tool(id)->listIndex()).arg(model.tool(id)->text());
        };
        model.ComboDropDown = [this](const QString& id) { events << "dropdown " + id; };
        // The code is recorded as it comes, together with the name of the band, so tests can check
        // which toolbar a notice is about.
        model.ToolbarChange = [this](int code, const QString& band) {
            events << QString("toolbar %1 %2").arg(code).arg(band);
        };

        window.resize(800, 400);
        // The view is built on a model that is already filled, and before the window is shown, so
        // it has to render existing tools as well as follow later changes.
        view = std::make_unique<ToolBarView>(model, window);
        window.show();
    }

    // The user drags a toolbar by its handle and drops it at a point of the screen.
    static void Drag(QToolBar& bar, const QPoint& globalTarget)
    {
        const QPoint handle(8, bar.height() / 2); // on the grip at the start of a horizontal bar
        const QPoint start = bar.mapToGlobal(handle);
        QTest::mousePress(&bar, Qt::LeftButton, {}, handle);
        // The pointer moves by quarters of the way, so a bar dragged 200 pixels gets moves at 50,
        // 100, 150 and 200. A single jump would skip the moves Qt needs to notice a drag.
        for (int step = 1; step <= 4; ++step) {
            const QPoint global = start + (globalTarget - start) * step / 4;
            // The local point is worked out anew at each step because the bar may have moved under
            // the pointer. No button caused the move, but the left one is held, as in a real drag.
            QMouseEvent move(QEvent::MouseMove, bar.mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(&bar, &move);
        }
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, bar.mapFromGlobal(globalTarget));
    }

    // An index past the end gives a null pointer, since value() returns a null widget and the cast
    // passes it on. Tests check that before using the box.
    QComboBox* combo(int n) { return qobject_cast<QComboBox*>(view->widgets("ID_Zoom").value(n)); }

    ToolBarModel model;
    QMainWindow window;
    // Declared after the model and the window it refers to, so it is destroyed before both of
    // them.
    std::unique_ptr<ToolBarView> view;
    QStringList events;
};

TEST_F(ToolBarViewTest, TriggeredActionsRaiseToolClickWithTheId)
{
    const QList<QAction*> opens = view->actions("id_open");
    ASSERT_EQ(opens.size(), 2) << "one in the File menu, one on the toolbar";
    EXPECT_EQ(opens[0]->text(), "&Ouvrir");
    // Each instance stands for the same tool, so two triggers give two clicks with one ID.
    for (QAction* action : opens)
        action->trigger();
    EXPECT_EQ(events, QStringList({"click ID_Open", "click ID_Open"}));

    // A state button: every instance shows the new state.
    view->actions("ID_Bold").at(0)->trigger();
    EXPECT_EQ(model.tool("ID_Bold")->state(), 1);
    for (QAction* action : view->actions("ID_Bold"))
        EXPECT_TRUE(action->isChecked());

    // The toolbar button itself, clicked with the mouse.
    QToolButton* button = nullptr;
    for (QAction* action : view->actions("ID_Save")) {
        // The File menu's action has no widget on the toolbar and gives null here, so only the
        // toolbar's own instance yields a button.
        if (QWidget* widget = view->toolBar("General")->widgetForAction(action))
            button = qobject_cast<QToolButton*>(widget);
    }
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(events.last(), "click ID_Save");
}

TEST_F(ToolBarViewTest, AClickRefusedByTheModelLeavesTheCheckMarkAsTheModelHasIt)
{
    model.setEnabled(false);
    view->actions("ID_Bold").at(0)->trigger(); // as a shortcut would while disabled
    // A checkable QAction that accepts a trigger flips its own mark. The model has refused the
    // click and its state is still 0, so the view must put the mark back.
    EXPECT_EQ(model.tool("ID_Bold")->state(), 0);
    EXPECT_FALSE(view->actions("ID_Bold").at(0)->isChecked());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ToolBarViewTest, ComboChoicesRaiseComboChange)
{
    ASSERT_NE(combo(0), nullptr);
    ASSERT_NE(combo(1), nullptr) << "in the File menu and on the toolbar";
    QComboBox* box = combo(1);
    EXPECT_EQ(box->count(), 3);
    // The width set in SetUp is 60; the box may be wider to fit its frame and arrow, but not more
    // than twice as wide.
    EXPECT_GE(box->width(), 60);
    EXPECT_LE(box->width(), 120);

    box->setCurrentIndex(1);
    // Qt sends activated() only for a choice by the user, not for setCurrentIndex(), so the test
    // sends it by hand to stand for that choice.
    Q_EMIT box->activated(1);
    EXPECT_EQ(events, QStringList({"change ID_Zoom 1 75 %"}));
    EXPECT_EQ(combo(0)->currentText(), "75 %") << "every instance follows";

    // Typed text, confirmed with Enter.
    box->lineEdit()->setText("120 %");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // "120 %" is not among the three entries, so the index reported is -1 and the text alone
    // carries the value.
    EXPECT_EQ(events.last(), "change ID_Zoom -1 120 %");
    EXPECT_EQ(model.tool("ID_Zoom")->text(), "120 %");

    // Changes from code show in the boxes and raise the event once, not once per box.
    events.clear();
    model.tool("ID_Zoom")->addItem("150 %");
    // The new entry is the fourth, index 3. Updating the two boxes must not be taken for a choice
    // by the user, or each would raise an event of its own.
    model.tool("ID_Zoom")->setListIndex(3);
    EXPECT_EQ(events, QStringList({"change ID_Zoom 3 150 %"}));
    EXPECT_EQ(combo(0)->currentText(), "150 %");
    EXPECT_EQ(combo(1)->count(), 4);
}

TEST_F(ToolBarViewTest, OpeningTheListRaisesComboDropDown)
{
    model.ComboDropDown = [this](const QString& id) {
        events << "dropdown " + id;
        model.tool(id)->setText("Branche 2");
    };
    // Called directly in place of a click on the arrow. The text written by the handler must be in
    // the box by the time the call returns.
    combo(1)->showPopup();
    EXPECT_EQ(events, QStringList({"dropdown ID_Zoom", "change ID_Zoom -1 Branche 2"}));
    EXPECT_EQ(combo(1)->currentText(), "Branche 2");
    combo(1)->hidePopup();

    // A handler that removes the combo: the list does not open, nothing breaks.
    model.ComboDropDown = [this](const QString& id) { model.removeTool(id); };
    // A QPointer turns null when its object is deleted, so the test can watch the box without
    // touching freed memory.
    QPointer<QComboBox> box = combo(1);
    box->showPopup();
    // The view forgets the box at once, but the object itself has to outlive its own showPopup()
    // call, which is still running when the handler removes the tool.
    EXPECT_TRUE(view->widgets("ID_Zoom").isEmpty());
    // No event loop runs here, so a deletion put off with deleteLater() waits until these events
    // are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

// A tool's picture reaches every instance; a refresh that keeps the picture keeps the
// icon its actions show, and a new picture replaces it.
TEST_F(ToolBarViewTest, APictureReachesTheActionsAndAnotherReplacesIt)
{
    const auto picture = [](Qt::GlobalColor colour) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return QIcon(pixmap);
    };
    Tool* save = model.tool("ID_Save");
    // Copies of a QIcon share one cache key, so equal keys below mean that the actions show this
    // very icon and not one made again from it.
    const QIcon red = picture(Qt::red);
    save->setPicture(red);
    // The list is taken once and used to the end, so the later updates must change these actions
    // in place and not make new ones.
    const QList<QAction*> saves = view->actions("ID_Save");
    ASSERT_EQ(saves.size(), 2);
    for (QAction* action : saves)
        EXPECT_EQ(action->icon().cacheKey(), red.cacheKey());
    save->setCaptionEverywhere("Sauver");
    for (QAction* action : saves) {
        EXPECT_EQ(action->text(), "Sauver");
        EXPECT_EQ(action->icon().cacheKey(), red.cacheKey());
    }
    const QIcon blue = picture(Qt::blue);
    save->setPicture(blue);
    // Compares a pixel in the middle of the picture, which shows what is really drawn after the
    // replacement.
    for (QAction* action : saves)
        EXPECT_EQ(action->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // An empty icon takes the picture away from the actions instead of leaving the last one.
    save->setPicture(QIcon());
    for (QAction* action : saves)
        EXPECT_TRUE(action->icon().isNull());
}

TEST_F(ToolBarViewTest, VisibleEnabledCaptionAndControlFlagsAreMirrored)
{
    Tool* save = model.tool("ID_Save");
    save->setVisible(false);
    model.tool("ID_Cut")->setEnabled(false);
    save->setCaptionEverywhere("Sauver");
    save->setToolTip("Enregistre le devis");
    for (QAction* action : view->actions("ID_Save")) {
        EXPECT_FALSE(action->isVisible());
        EXPECT_EQ(action->text(), "Sauver");
        EXPECT_EQ(action->toolTip(), "Enregistre le devis");
    }
    for (QAction* action : view->actions("ID_Cut"))
        EXPECT_FALSE(action->isEnabled());
    // A hidden tool takes no room on its toolbar, so its rectangle is empty while that of its
    // shown neighbour is not.
    EXPECT_TRUE(view->toolRect("General", "ID_Save").isEmpty());
    EXPECT_FALSE(view->toolRect("General", "ID_Open").isEmpty());

    model.setRedraw(false);
    model.tool("ID_Open")->setVisible(false);
    // The model already has the tool hidden; the action keeps its old state until redraw is back
    // on and the changes are reported.
    EXPECT_TRUE(view->actions("ID_Open").at(0)->isVisible()) << "not shown before redraw is back on";
    model.setRedraw(true);
    EXPECT_FALSE(view->actions("ID_Open").at(0)->isVisible());

    model.band("Poste")->setVisible(false);
    EXPECT_FALSE(view->toolBar("Poste")->isVisible());
    // Disabling the control reaches the menu bar and the toolbars as a whole, not only their
    // tools.
    model.setEnabled(false);
    EXPECT_FALSE(window.menuBar()->isEnabled());
    EXPECT_FALSE(view->toolBar("General")->isEnabled());
    model.setEnabled(true);
    EXPECT_TRUE(view->toolBar("General")->isEnabled());
    model.setLargeIcons(true);
    EXPECT_EQ(view->toolBar("General")->iconSize(), QSize(32, 32));
}

TEST_F(ToolBarViewTest, ShownOrHiddenTogetherWithItsEnabledFlagAToolChangesEachActionOnce)
{
    Tool* cut = model.tool("ID_Cut");
    const QList<QAction*> cuts = view->actions("ID_Cut");
    ASSERT_FALSE(cuts.isEmpty());
    int changes = 0;
    // Counts the changed() signals over all placements of the tool. Each one makes the widgets
    // showing that action update, so fewer signals mean less work.
    for (QAction* action : cuts)
        QObject::connect(action, &QAction::changed, [&changes] { ++changes; });
    // The tool starts shown and enabled, so each round is a real change of both flags: off, on,
    // off.
    for (const bool on : {false, true, false}) {
        changes = 0;
        // Holding redraw back joins the two flags into one report. The count must equal the number
        // of actions, one signal each and not one for each flag.
        model.setRedraw(false);
        cut->setVisible(on);
        cut->setEnabled(on);
        model.setRedraw(true);
        EXPECT_EQ(changes, cuts.size()) << "shown: " << on;
        for (QAction* action : cuts) {
            EXPECT_EQ(action->isVisible(), on);
            EXPECT_EQ(action->isEnabled(), on);
        }
    }
}

TEST_F(ToolBarViewTest, EveryPlacementShowsTheToolsCurrentKeys)
{
    Tool* save = model.tool("ID_Save");
    // The empty string comes last to show that a shortcut can be taken away again.
    for (const char* keys : {"Ctrl+S", "Ctrl+E", ""}) {
        save->setShortcut(keys);
        for (QAction* action : view->actions("ID_Save")) {
            EXPECT_EQ(action->shortcut(), QKeySequence(keys)) << keys;
            // With this context a key does not fire an action from elsewhere in the window. Save
            // stands on two places; if both actions listened window-wide, Qt would find the key
            // ambiguous and trigger neither.
            EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut);
        }
    }
}

TEST_F(ToolBarViewTest, ASeparatorShowsOnlyBetweenShownToolsAndStaysPutThrough)
{
    // General: Open, Save, a separator, Bold
    QAction* separator = nullptr;
    for (QAction* action : view->toolBar("General")->actions())
        if (action->isSeparator())
            separator = action;
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->isVisible());
    int flips = 0;
    // Watches for a separator that is hidden and shown again within one update, which a look at
    // its final state would miss.
    QObject::connect(separator, &QAction::visibleChanged, [&flips] { ++flips; });
    model.tool("ID_Cut")->setCaptionEverywhere("Couper la ligne");
    model.tool("ID_Open")->setEnabled(false);
    EXPECT_EQ(flips, 0) << "other tools' changes leave a shown separator as it is";

    // With Bold hidden nothing follows the separator, so it goes. With Save hidden it still stands
    // between Open and Bold. With Open and Save hidden nothing comes before it. With nothing
    // hidden it is back.
    const struct {
        const char* hidden;
        bool shown;
    } cases[] = {{"ID_Bold", false}, {"ID_Save", true}, {"ID_Open ID_Save", false}, {"", true}};
    for (const auto& c : cases) {
        // Skipping empty parts matters for the last case: an empty string then gives an empty
        // list, and the three tools are shown.
        const QStringList hidden = QString(c.hidden).split(' ', Qt::SkipEmptyParts);
        for (const char* id : {"ID_Open", "ID_Save", "ID_Bold"})
            model.tool(id)->setVisible(!hidden.contains(id));
        EXPECT_EQ(separator->isVisible(), c.shown) << "hidden: " << c.hidden;
    }
}

TEST_F(ToolBarViewTest, ToolTipsAndShortcutsFollowTheOptions)
{
    Tool* save = model.tool("ID_Save");
    save->setToolTip("Enregistre le devis");
    save->setShortcut("Ctrl+S");
    QAction* onBar = nullptr;
    for (QAction* action : view->actions("ID_Save")) {
        // Picks the instance on the toolbar, because the tip is tested on its button.
        if (view->toolBar("General")->widgetForAction(action))
            onBar = action;
    }
    ASSERT_NE(onBar, nullptr);
    EXPECT_EQ(onBar->toolTip(), "Enregistre le devis");
    model.setShowShortcutsInToolTips(true);
    EXPECT_EQ(onBar->toolTip(), "Enregistre le devis (Ctrl+S)");

    QWidget* button = view->toolBar("General")->widgetForAction(onBar);
    const QPoint at = button->rect().center();
    // A tool tip event sent to the button stands for the mouse resting on it, without waiting for
    // Qt's delay.
    QHelpEvent help(QEvent::ToolTip, at, button->mapToGlobal(at));
    // Clears a tip left from before, so that the check below sees only what this event brings up.
    QToolTip::hideText();
    model.setShowToolTips(false);
    QApplication::sendEvent(button, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    model.setShowToolTips(true);
    QApplication::sendEvent(button, &help);
    EXPECT_EQ(QToolTip::text(), "Enregistre le devis (Ctrl+S)");
    QToolTip::hideText();

    // The key clicks the tool from anywhere in the window, while the tool can be clicked.
    window.activateWindow();
    // Qt matches shortcuts against the active window, so a key sent before activation would be
    // lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Four presses follow: one while usable, one while the control is disabled, one after enabling
    // it, and one with the tool hidden. Only the first and third give a click.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    model.setEnabled(false);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    model.setEnabled(true);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    save->setVisible(false);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(events, QStringList({"click ID_Save", "click ID_Save"}));

    model.setShowShortcutsInToolTips(false);
    EXPECT_EQ(onBar->toolTip(), "Enregistre le devis");
}

TEST_F(ToolBarViewTest, AnOpenMenuFollowsTheControlsEnabledFlag)
{
    QMenu* fichier = view->menu("ID_Fichier");
    ASSERT_NE(fichier, nullptr);
    // Opened without a nested event loop, so the test can go on and change the model while the
    // menu is on screen.
    fichier->popup(QPoint(20, 20));
    ASSERT_TRUE(fichier->isVisible());
    model.setEnabled(false);
    EXPECT_FALSE(fichier->isEnabled());
    EXPECT_FALSE(window.menuBar()->isEnabled());
    fichier->close();
    model.setEnabled(true);
    EXPECT_TRUE(fichier->isEnabled());
    // The entry of the File menu must be usable again too, not just the bar around it.
    EXPECT_TRUE(window.menuBar()->actions().at(0)->isEnabled());
    EXPECT_TRUE(window.menuBar()->isEnabled());
}

// Menus shown, hidden and renamed together leave the menu bar laid out as a bar
// built afresh over the same tools.
TEST_F(ToolBarViewTest, MenuBarChangedTogetherIsLaidOutAsAFreshOne)
{
    // Collects text and rectangle of the shown entries only, so hidden ones cannot cause a
    // difference.
    const auto entries = [](QMenuBar& bar) {
        QList<std::pair<QString, QRect>> shown;
        for (QAction* action : bar.actions())
            if (action->isVisible())
                shown.append({action->text(), bar.actionGeometry(action)});
        return shown;
    };
    struct Case {
        const char* name;
        std::function<void(ToolBarModel&)> change;
    } const cases[] = {
        {"one shown, one hidden",
         [](ToolBarModel& m) {
             m.tool("ID_PopUpEditBordereau")->setVisible(true);
             m.tool("ID_Fichier")->setVisible(false);
         }},
        {"renamed and shown back",
         [](ToolBarModel& m) {
             m.tool("ID_Fichier")->setCaption("&Fichier du devis");
             m.tool("ID_Fichier")->setVisible(true);
             m.tool("ID_Ecran")->setCaption("F");
         }},
        {"hidden and shown in one go",
         [](ToolBarModel& m) {
             m.tool("ID_Ecran")->setVisible(false);
             m.tool("ID_Ecran")->setVisible(true);
             m.tool("ID_PopUpEditBordereau")->setVisible(false);
         }},
    };
    // The cases build on each other: the second brings back the ID_Fichier menu that the first
    // hid, and the third hides the pop-up menu that the first showed.
    for (const Case& c : cases) {
        // The changes of one case reach the view together, which is the situation being tested.
        model.setRedraw(false);
        c.change(model);
        model.setRedraw(true);
        QMainWindow fresh;
        // The bar's layout depends on the width it has, so the fresh window gets the same size
        // before its view is made.
        fresh.resize(window.size());
        // A second view over the same model. It is declared after its window, so it goes first
        // when the round ends, and the model is left with the original view.
        ToolBarView freshView(model, fresh);
        fresh.show();
        EXPECT_EQ(entries(*window.menuBar()), entries(*fresh.menuBar())) << c.name;
    }
}

TEST_F(ToolBarViewTest, MenuBarCarriesMenusAndLabels)
{
    QStringList titles;
    for (QAction* action : window.menuBar()->actions()) {
        if (action->isVisible())
            titles << action->text();
    }
    EXPECT_EQ(titles, QStringList({"&Fichier", "Fe&nêtre"})) << "the pop-up menus stand hidden";
    QMenu* fichier = view->menu("ID_Fichier");
    ASSERT_NE(fichier, nullptr);
    EXPECT_EQ(window.menuBar()->actions().at(0)->menu(), fichier);
    EXPECT_EQ(fichier->actions().size(), 4);
    // Index 2 follows the order of SetUp: Open, Save, separator, Zoom.
    EXPECT_TRUE(fichier->actions().at(2)->isSeparator());

    // The label is a widget and not a menu entry, so it is looked up through widgets(). A missing
    // one gives null, which the next check stops at.
    auto* label = qobject_cast<QLabel*>(view->widgets("ID_Situation").value(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "SITUATION DE TRAVAUX");
    EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(0, 128, 0));
    // A label has no action to trigger; a mouse click on its widget must still reach ToolClick
    // with the tool's ID.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(events, QStringList({"click ID_Situation"}));
    model.tool("ID_Situation")->setVisible(false);
    EXPECT_TRUE(label->isHidden());
}

TEST_F(ToolBarViewTest, PopUpMenuIsBuiltAtThePoint)
{
    // The menu tool itself is hidden since SetUp, which does not keep it from being popped up, and
    // the ID is found in any letter case.
    ASSERT_TRUE(model.popUpMenu("id_popupeditbordereau", QPoint(200, 150)));
    QMenu* popUp = view->popUp();
    ASSERT_NE(popUp, nullptr);
    EXPECT_TRUE(popUp->isVisible());
    EXPECT_EQ(popUp->pos(), QPoint(200, 150));
    QStringList items;
    for (QAction* action : popUp->actions())
        items << action->text();
    EXPECT_EQ(items, QStringList({"Couper", "Gras"}));
    // The entries of the pop-up are live: they lead to the same ToolClick as those on the
    // toolbars.
    popUp->actions().at(0)->trigger();
    EXPECT_EQ(events, QStringList({"click ID_Cut"}));
    popUp->close();
}

TEST_F(ToolBarViewTest, ToolsAddedAndRemovedAtRunTimeFromAClick)
{
    // The click handler rebuilds the window list, as the program does after opening an estimate.
    model.ToolClick = [this](const QString& id) {
        events << "click " + id;
        if (id != "ID_Open")
            return; // setting the new tool's state raises a click too
        // On the first click there is no such tool yet and the call just returns false; on the
        // second it takes the earlier one away, so its ID is free for addTool() again.
        model.removeTool("ID_00");
        Tool* window = model.addTool("ID_00", ToolKind::StateButton);
        window->setCaptionEverywhere("    Dupont Maison");
        // Raises ToolClick for ID_00 from inside this handler, which is why each click on ID_Open
        // is followed by one on ID_00 in the list below.
        window->setState(1);
        window->setShortcut("Ctrl+K");
        model.tool("ID_Ecran")->menuBand()->appendTool("ID_00");
    };
    // Kept as a list of pointers to be compared at the end: equal lists mean the toolbar still has
    // the same action objects, not just similar ones.
    const QList<QAction*> onToolbar = view->toolBar("General")->actions();
    view->actions("ID_Open").at(0)->trigger();
    view->actions("ID_Open").at(0)->trigger(); // the new actions work
    // Carries out the deletions that were put off while a click was being handled, so that a
    // leftover use of a removed action would show in the checks that follow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(events, QStringList({"click ID_Open", "click ID_00", "click ID_Open", "click ID_00"}));
    const QList<QAction*> items = view->menu("ID_Ecran")->actions();
    // One entry and not two, since the second click removed the tool of the first before adding
    // its own.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "    Dupont Maison");
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(view->toolBar("General")->actions(), onToolbar) << "only the window menu is made again";

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    model.removeTool("ID_00");
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    // The first four events come from the two clicks above. Of the two key presses only the one
    // made while the tool existed adds a fifth.
    EXPECT_EQ(events.mid(4), QStringList({"click ID_00"})) << "the shortcut goes with its tool";
    EXPECT_TRUE(view->menu("ID_Ecran")->actions().isEmpty());
    EXPECT_TRUE(view->actions("ID_00").isEmpty());
}

TEST_F(ToolBarViewTest, UserToolbarChangesAreReported)
{
    QToolBar* general = view->toolBar("General");
    // The toggle action is Qt's own and works on the toolbar, not on the model, so the band's flag
    // can only be right if the view reports the change back.
    general->toggleViewAction()->trigger();
    EXPECT_FALSE(model.band("General")->visible());
    general->toggleViewAction()->trigger();
    EXPECT_TRUE(model.band("General")->visible());

    // A drag on the toolbar's handle: began, then ended with the places read back.
    QTest::mousePress(general, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(general, Qt::LeftButton, {}, QPoint(3, 3));
    // The press and release on the handle give the last pair, 9 then 10, even without a move
    // between them; the three before it come from hiding and showing the toolbar.
    EXPECT_EQ(events, QStringList({"toolbar 0 General", "toolbar 9 General", "toolbar 10 General", "toolbar 9 General",
                                   "toolbar 10 General"}));

    bool asked = false;
    // The handler answers through the reference: setting cancel refuses the customizing that the
    // double click asks for.
    model.CustomizeRequest = [&](bool& cancel) {
        asked = true;
        cancel = true;
    };
    QTest::mouseDClick(general, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(asked);
}

TEST_F(ToolBarViewTest, DockingFollowsTheModelAndIsReadBack)
{
    EXPECT_EQ(window.toolBarArea(view->toolBar("General")), Qt::TopToolBarArea);
    EXPECT_TRUE(window.toolBarBreak(view->toolBar("Poste"))) << "Poste stands on the second row";

    // A change of dock from code moves the toolbar at once, as redraw is on.
    model.band("Poste")->setDock(DockArea::Bottom, 0, 0);
    EXPECT_EQ(window.toolBarArea(view->toolBar("Poste")), Qt::BottomToolBarArea);

    // The user puts both toolbars side by side on the left.
    window.addToolBar(Qt::LeftToolBarArea, view->toolBar("General"));
    // Both calls go to the window and pass the model by, as a move by the user would. General is
    // added first, so it comes before Poste in the same line.
    window.addToolBar(Qt::LeftToolBarArea, view->toolBar("Poste"));
    // Lets the pending layout run, so that the places read next are the real ones.
    QApplication::processEvents();
    view->readToolBarPlaces();
    const Band* general = model.band("General");
    const Band* poste = model.band("Poste");
    EXPECT_EQ(general->dockArea(), DockArea::Left);
    EXPECT_EQ(poste->dockArea(), DockArea::Left);
    // Both are in row 0 and differ only in position, 0 and 1: the break that held Poste on a
    // second line at the top does not follow it here.
    EXPECT_EQ(general->row(), 0);
    EXPECT_EQ(poste->row(), 0);
    EXPECT_EQ(general->position(), 0);
    EXPECT_EQ(poste->position(), 1);
}

TEST_F(ToolBarViewTest, AToolbarDroppedAwayFloatsAndItsLayoutBringsItBackFloating)
{
    // Takes the present arrangement as the one resetLayout() goes back to, so it has to be called
    // before the toolbar is dragged away.
    model.keepDesign();
    const QString path = testsupport::Home() + "ATBSaveMDI.atb";
    QToolBar* poste = view->toolBar("Poste");
    ASSERT_FALSE(poste->isFloating());

    // Dropped below the window, away from every docking area.
    Drag(*poste, window.frameGeometry().bottomLeft() + QPoint(60, 80));
    ASSERT_TRUE(poste->isFloating());
    // Kept to be compared twice: with the position the model read back now, and with the toolbar's
    // place after the layout is loaded.
    const QPoint where = poste->pos();
    EXPECT_EQ(events, QStringList({"toolbar 9 Poste", "toolbar 10 Poste"})) << "the change the main window saves on";
    EXPECT_TRUE(model.band("Poste")->floating());
    EXPECT_EQ(model.band("Poste")->floatPosition(), where);
    ASSERT_EQ(model.saveLayout(path), LayoutResult::Done);

    // Back to the kept design, docked on the second line at the top. This also makes the load
    // below meaningful, as the toolbar no longer floats when it starts.
    ASSERT_EQ(model.resetLayout(), LayoutResult::Done);
    EXPECT_FALSE(poste->isFloating());
    EXPECT_EQ(window.toolBarArea(poste), Qt::TopToolBarArea);
    EXPECT_TRUE(window.toolBarBreak(poste));

    // The file was saved while the toolbar floated, so loading must undo the reset and restore
    // both the floating state and the exact point.
    ASSERT_EQ(model.loadLayout(path), LayoutResult::Done);
    EXPECT_TRUE(poste->isFloating());
    EXPECT_TRUE(poste->isVisible());
    EXPECT_EQ(poste->pos(), where);

    // Dropped back on the first row, it docks there at once, and the model says so.
    events.clear();
    QToolBar* general = view->toolBar("General");
    // The target is the middle of General, which stands on the first row; the toolbar therefore
    // ends in row 0 and not in row 1, where the design had it.
    Drag(*poste, general->mapToGlobal(QPoint(general->width() / 2, general->height() / 2)));
    EXPECT_FALSE(poste->isFloating());
    EXPECT_FALSE(model.band("Poste")->floating());
    EXPECT_EQ(model.band("Poste")->dockArea(), DockArea::Top);
    EXPECT_EQ(model.band("Poste")->row(), 0);
    EXPECT_EQ(events, QStringList({"toolbar 9 Poste", "toolbar 10 Poste"}));

    // A place that no screen shows any more is brought onto the screen.
    model.band("Poste")->setFloating(true, QPoint(30000, 30000));
    EXPECT_TRUE(poste->isFloating());
    // screenAt() gives null for a point that lies on no screen, so a result proves that the
    // toolbar's corner was moved to where it can be seen.
    EXPECT_NE(QGuiApplication::screenAt(poste->pos()), nullptr);
}

} // namespace
