// The toolbar model without widgets: lookup, tool states, run-time changes,
// combos and their events, and the redraw switch.
#include "platform/toolbar/ToolBarModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace toolbar;

namespace {

// A model with a menu bar, one menu and one toolbar, recording the events it raises.
class ToolBarModelTest : public testing::Test {
protected:
    // ID_Open is placed twice, in the ID_Fichier menu and on General, so tests can tell a change
    // to the tool from a change to its instances. General holds ID_Open, separator, ID_Bold and
    // ID_Zoom at indexes 0 to 3; the tests count on these positions. The handlers are set last, so
    // nothing raised while building would be recorded.
    void SetUp() override
    {
        bar = model.addBand("Menu", BandKind::MenuBar);
        general = model.addBand("General", BandKind::ToolBar);
        file = model.addTool("ID_Fichier", ToolKind::Menu);
        open = model.addTool("ID_Open", ToolKind::Button);
        bold = model.addTool("ID_Bold", ToolKind::StateButton);
        zoom = model.addTool("ID_Zoom", ToolKind::ComboBox);
        bar->appendTool("ID_Fichier");
        file->menuBand()->appendTool("ID_Open");
        general->appendTool("ID_Open");
        general->appendSeparator();
        general->appendTool("ID_Bold");
        general->appendTool("ID_Zoom");
        model.ToolClick = [this](const QString& id) { events << "click " + id; };
        // Index and text are read back from the model while the event runs, so the recorded line
        // proves what a handler can see at that moment, not just that the event came.
        model.ComboChange = [this](const QString& id) {
            const Tool* t = model.tool(id);
            // The text goes in last because arg() fills the lowest marker still present: a later
            // arg() could take a percent sign and digit inside the text for a marker.
            events << QString("change %1 %2 %3").arg(id).arg(t->listIndex()).arg(t->text());
        };
        model.ComboDropDown = [this](const QString& id) { events << "dropdown " + id; };
    }

    ToolBarModel model;
    Band* bar = nullptr;
    Band* general = nullptr;
    Tool* file = nullptr;
    Tool* open = nullptr;
    Tool* bold = nullptr;
    Tool* zoom = nullptr;
    // Tests compare the whole list, so an extra, missing or misplaced event fails them just as a
    // wrong one does.
    QStringList events;
};

TEST_F(ToolBarModelTest, ToolsAndBandsAreFoundWithoutRegardToCase)
{
    EXPECT_EQ(model.tool("id_fichier"), file);
    EXPECT_EQ(model.tool("ID_FICHIER"), file);
    // An ID that merely begins with a known one is not a match; the whole string counts.
    EXPECT_EQ(model.tool("ID_Fichierminutes"), nullptr);
    EXPECT_EQ(model.band("general"), general);
    // The separator takes up an index of its own: ID_Open is 0, the separator 1, ID_Bold 2.
    EXPECT_EQ(general->indexOf("id_bold"), 2);

    // An ID is unique in any letter case and keeps the spelling it was made with.
    EXPECT_EQ(model.addTool("id_open", ToolKind::Button), nullptr);
    // An empty ID is refused in the same way as a duplicate, with a null pointer instead of a
    // tool.
    EXPECT_EQ(model.addTool("", ToolKind::Button), nullptr);
    EXPECT_EQ(model.tool("id_open")->id(), "ID_Open");
    EXPECT_EQ(model.addBand("GENERAL", BandKind::ToolBar), nullptr);
    EXPECT_EQ(model.addBand("Menu2", BandKind::MenuBar), nullptr) << "one menu bar";

    // The refused additions above must leave no trace here. The four tools come in the order SetUp
    // added them, and the separator, which SetUp places with appendSeparator() and not with
    // addTool(), is listed after them.
    QStringList order;
    for (const Tool* t : model.tools())
        order << t->id();
    EXPECT_EQ(order, QStringList({"ID_Fichier", "ID_Open", "ID_Bold", "ID_Zoom", "separator"}));
}

TEST_F(ToolBarModelTest, CaptionOfTheToolObjectAndOfEveryInstance)
{
    // Reaches the instance in the menu and the one on the toolbar, each of which holds a caption
    // that can differ from the tool's.
    open->setCaptionEverywhere("&Ouvrir");
    EXPECT_EQ(file->menuBand()->captionAt(0), "&Ouvrir");
    EXPECT_EQ(general->captionAt(0), "&Ouvrir");

    // The tool object alone: the instances keep their caption; a new instance takes the new one.
    open->setCaption("Ouvrir...");
    EXPECT_EQ(open->caption(), "Ouvrir...");
    EXPECT_EQ(general->captionAt(0), "&Ouvrir");
    ASSERT_TRUE(general->appendTool("ID_Open"));
    // The new instance is the last of five, at index 4; the first, at index 0, still reads
    // "&Ouvrir".
    EXPECT_EQ(general->captionAt(general->count() - 1), "Ouvrir...");
}

TEST_F(ToolBarModelTest, StateChangeFromCodeRaisesToolClickOnce)
{
    // The result says whether the value is accepted, not whether it changed anything: setting 1
    // twice returns true twice but raises a single click, while 2 is refused and leaves the state
    // at 1.
    EXPECT_TRUE(bold->setState(1));
    EXPECT_TRUE(bold->setState(1)); // no change, no event
    EXPECT_FALSE(bold->setState(2));
    EXPECT_EQ(bold->state(), 1);
    EXPECT_EQ(events, QStringList({"click ID_Bold"}));
}

TEST_F(ToolBarModelTest, UserClickTogglesStateButtonsAndRaisesOneToolClick)
{
    // Starts at a value that is neither 0 nor 1, so the check below also proves that the handler
    // ran.
    int stateSeen = -1;
    // This handler holds a reference to a local variable, so nothing may raise a click on the
    // model once the test body has ended.
    model.ToolClick = [&](const QString& id) {
        events << "click " + id;
        stateSeen = model.tool(id)->state();
    };
    EXPECT_TRUE(model.clickTool("id_bold"));
    EXPECT_EQ(bold->state(), 1);
    EXPECT_EQ(stateSeen, 1) << "the handler reads the new state";
    EXPECT_TRUE(model.clickTool("ID_Open"));
    EXPECT_EQ(events, QStringList({"click ID_Bold", "click ID_Open"})) << "the ID as the tool spells it";

    // Menus, combos and separators are not clicked; unknown tools neither.
    EXPECT_FALSE(model.clickTool("ID_Fichier"));
    EXPECT_FALSE(model.clickTool("ID_Zoom"));
    EXPECT_FALSE(model.clickTool("separator"));
    EXPECT_FALSE(model.clickTool("ID_Nothing"));
    // The size is still that of the two accepted clicks; a refused click returns false and raises
    // no event.
    EXPECT_EQ(events.size(), 2);
}

TEST_F(ToolBarModelTest, ClicksAreRefusedWhileTheToolOrControlCannotBeUsed)
{
    // Each case closes one way to the click and opens it again, so the next case starts from a
    // usable tool and its refusal can only come from its own block.
    struct Case {
        const char* what;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    const Case cases[] = {
        {"tool disabled", [&] { open->setEnabled(false); }, [&] { open->setEnabled(true); }},
        {"tool hidden", [&] { open->setVisible(false); }, [&] { open->setVisible(true); }},
        {"control disabled", [&] { model.setEnabled(false); }, [&] { model.setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.block();
        EXPECT_FALSE(model.clickTool("ID_Open"));
        c.unblock();
        EXPECT_TRUE(model.clickTool("ID_Open"));
    }
    // One event for each of the three accepted clicks, made after unblocking; the clicks tried
    // while blocked add nothing.
    EXPECT_EQ(events, QStringList({"click ID_Open", "click ID_Open", "click ID_Open"}));
}

TEST_F(ToolBarModelTest, ToolsAreAddedAndRemovedAtRunTime)
{
    Tool* ecran = model.addTool("ID_Ecran", ToolKind::Menu);
    bar->appendTool("ID_Ecran");
    // Eleven items take the places 0 to 10, so ID_03 lands at 11 and the separator inserted there
    // pushes it to 12. The menu then has 13 entries, and 14 lies beyond even the place right after
    // the last one.
    for (int i = 0; i < 11; ++i) {
        model.addTool(QString("ID_Item%1").arg(i), ToolKind::Button);
        ecran->menuBand()->appendTool(QString("ID_Item%1").arg(i));
    }
    // A window-list tool, then the separator at the twelfth place.
    Tool* window = model.addTool("ID_03", ToolKind::StateButton);
    window->setGroup("WindowList");
    ASSERT_TRUE(ecran->menuBand()->appendTool("ID_03"));
    ASSERT_TRUE(ecran->menuBand()->insertTool(11, "separator"));
    EXPECT_EQ(ecran->menuBand()->toolAt(11)->kind(), ToolKind::Separator);
    EXPECT_EQ(ecran->menuBand()->toolAt(12), window);
    EXPECT_FALSE(ecran->menuBand()->insertTool(14, "ID_03")) << "past the end";

    // Removing a tool takes every instance of it away, on every band and menu.
    general->appendTool("ID_03");
    EXPECT_TRUE(model.removeTool("id_03"));
    EXPECT_EQ(model.tool("ID_03"), nullptr);
    EXPECT_EQ(ecran->menuBand()->indexOf("ID_03"), -1);
    // Thirteen entries less the one instance of ID_03; the separator before it stays.
    EXPECT_EQ(ecran->menuBand()->count(), 12);
    EXPECT_EQ(general->toolIds(), QStringList({"ID_Open", "separator", "ID_Bold", "ID_Zoom"}));
    EXPECT_FALSE(model.removeTool("ID_03"));

    // A handler may remove the very tool that was clicked.
    model.ToolClick = [this](const QString& id) { model.removeTool(id); };
    // The click returns true although its tool is gone by the time the handler returns, so
    // clickTool() must not rely on the tool after calling ToolClick.
    EXPECT_TRUE(model.clickTool("ID_Open"));
    EXPECT_EQ(model.tool("ID_Open"), nullptr);
    EXPECT_EQ(file->menuBand()->count(), 0);
}

TEST_F(ToolBarModelTest, AMenuCannotHoldItself)
{
    Tool* sub = model.addTool("ID_Sub", ToolKind::Menu);
    // ID_Sub now stands inside ID_Fichier. Placing ID_Fichier in ID_Sub would close a loop through
    // two menus, which the next check expects to be refused just like a menu placed directly in
    // itself.
    ASSERT_TRUE(file->menuBand()->appendTool("ID_Sub"));
    EXPECT_FALSE(sub->menuBand()->appendTool("ID_Fichier"));
    EXPECT_FALSE(sub->menuBand()->appendTool("ID_Sub"));
    EXPECT_TRUE(general->appendTool("ID_Sub")) << "a menu may stand on several bands";
}

TEST_F(ToolBarModelTest, ComboListSelectionAndText)
{
    for (const char* size : {"8", "10", "12"})
        zoom->addItem(size);
    // An index puts the entry before the one standing there: 8, 10, 12 becomes 8, 9, 10, 12. Index
    // 9 is past the end and is refused, not moved to the end.
    EXPECT_TRUE(zoom->addItem("9", 1));
    EXPECT_FALSE(zoom->addItem("99", 9));
    EXPECT_EQ(zoom->items(), QStringList({"8", "9", "10", "12"}));
    EXPECT_FALSE(open->addItem("x")) << "not a combo";

    EXPECT_TRUE(zoom->setListIndex(2));
    EXPECT_EQ(zoom->text(), "10");
    EXPECT_TRUE(zoom->setListIndex(2)); // unchanged: no event
    // Four entries allow the indexes 0 to 3, so 4 is the first one refused.
    EXPECT_FALSE(zoom->setListIndex(4));
    EXPECT_EQ(zoom->listIndex(), 2) << "a refused index changes nothing";
    // The selected "10" moves from index 2 to 1 when "8" goes. The selection is the same entry as
    // before, so no change event is raised.
    zoom->removeItem(0);
    EXPECT_EQ(zoom->listIndex(), 1) << "follows its entry";

    EXPECT_TRUE(zoom->setText("12"));
    EXPECT_EQ(zoom->listIndex(), 2) << "text of an entry selects it";
    // No entry has this text, so the selection is dropped to -1 while the text itself is kept.
    EXPECT_TRUE(zoom->setText("75 %"));
    EXPECT_EQ(zoom->listIndex(), -1);
    // Three events from the steps above: the index set to "10", then the texts "12" and "75 %".
    // The repeated index, the refused one and the removed entry add none.
    EXPECT_EQ(events, QStringList({"change ID_Zoom 2 10", "change ID_Zoom 2 12", "change ID_Zoom -1 75 %"}));

    // The free text "75 %" goes along with the entries, although it was never one of them.
    zoom->clearItems();
    EXPECT_EQ(zoom->itemCount(), 0);
    EXPECT_EQ(zoom->text(), "");
    EXPECT_EQ(events.size(), 3) << "emptying the list raises nothing";
}

TEST_F(ToolBarModelTest, UserChoicesInACombo)
{
    zoom->addItem("50 %");
    zoom->addItem("75 %");
    EXPECT_TRUE(model.chooseComboEntry("id_zoom", 1));
    // Unlike setListIndex() from code, which is silent when the index stays the same, a choice by
    // the user raises ComboChange each time.
    EXPECT_TRUE(model.chooseComboEntry("ID_Zoom", 1)) << "choosing the same entry again still counts";
    EXPECT_FALSE(model.chooseComboEntry("ID_Zoom", 2));
    // Typed text that equals the present one is accepted but raises nothing, so the three events
    // below are the two choices and "120 %".
    EXPECT_TRUE(model.enterComboText("ID_Zoom", "75 %")); // no change
    EXPECT_TRUE(model.enterComboText("ID_Zoom", "120 %"));
    EXPECT_EQ(events, QStringList({"change ID_Zoom 1 75 %", "change ID_Zoom 1 75 %", "change ID_Zoom -1 120 %"}));
}

TEST_F(ToolBarModelTest, DropDownHandlerThatWritesTheTextIsFollowedByAChange)
{
    // setText() raises ComboChange from inside this handler, which is why the drop-down is
    // recorded first. The combo has no entries here, so the index reported is -1.
    model.ComboDropDown = [this](const QString& id) {
        events << "dropdown " + id;
        model.tool(id)->setText("Branche 2");
    };
    EXPECT_TRUE(model.dropDownCombo("ID_Zoom"));
    EXPECT_FALSE(model.dropDownCombo("ID_Open"));
    EXPECT_EQ(events, QStringList({"dropdown ID_Zoom", "change ID_Zoom -1 Branche 2"}));
}

TEST_F(ToolBarModelTest, ChangesAreBatchedWhileRedrawIsOff)
{
    QSignalSpy spy(&model, &ToolBarModel::changed);
    open->setEnabled(false);
    ASSERT_EQ(spy.count(), 1) << "reported at once while redraw is on";
    // The sets hold IDs in lower case, whatever spelling the tool or band was made with.
    EXPECT_EQ(spy.takeFirst().at(0).value<Changes>().tools, QSet<QString>({"id_open"}));

    // From here on changes are collected. Two changed tools, a hidden band, the icon size and a
    // new tool must arrive as one signal, each in its own part of Changes.
    model.setRedraw(false);
    open->setVisible(false);
    bold->setState(1);
    general->setVisible(false);
    model.setLargeIcons(true);
    model.addTool("ID_New", ToolKind::Button);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(events, QStringList({"click ID_Bold"})) << "events are not held back";

    model.setRedraw(true);
    ASSERT_EQ(spy.count(), 1);
    auto changes = spy.takeFirst().at(0).value<Changes>();
    EXPECT_EQ(changes.tools, QSet<QString>({"id_open", "id_bold", "id_new"})) << "a new tool stands on no band";
    EXPECT_EQ(changes.bands, QSet<QString>({"general"}));
    EXPECT_FALSE(changes.items);
    EXPECT_TRUE(changes.control);

    // Items placed on or taken off a menu are the menu's change alone; a toolbar's are everyone's.
    model.setRedraw(false);
    file->menuBand()->appendTool("ID_New");
    model.removeTool("ID_New");
    model.setRedraw(true);
    changes = spy.takeFirst().at(0).value<Changes>();
    EXPECT_EQ(changes.menus, QSet<QString>({"id_fichier"}));
    EXPECT_FALSE(changes.items);
    // Redraw is on again, so this and the new menu below are each reported at once.
    general->appendTool("ID_Open");
    EXPECT_TRUE(spy.takeFirst().at(0).value<Changes>().items);
    model.addTool("ID_Outils", ToolKind::Menu);
    EXPECT_TRUE(spy.takeFirst().at(0).value<Changes>().items) << "a new menu";

    model.setRedraw(false);
    model.setRedraw(true);
    EXPECT_EQ(spy.count(), 0) << "nothing pending, nothing reported";

    // A pop-up shows the present state even while redraw is off.
    model.setRedraw(false);
    open->setVisible(true);
    QSignalSpy popUps(&model, &ToolBarModel::popUpRequested);
    // Redraw is still off, yet opening the pop-up sends the pending change of ID_Open first, so
    // the menu is not shown with stale tools.
    EXPECT_TRUE(model.popUpMenu("id_fichier", QPoint(10, 20)));
    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(popUps.count(), 1);
    EXPECT_EQ(popUps.at(0).at(0).toString(), "ID_Fichier");
    EXPECT_FALSE(model.popUpMenu("ID_Open", QPoint())) << "not a menu";
    // Refused because the whole control is disabled, though the same menu opened a moment ago.
    model.setEnabled(false);
    EXPECT_FALSE(model.popUpMenu("ID_Fichier", QPoint()));
}

} // namespace
