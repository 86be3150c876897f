// Layout files: a saved layout restores; damaged or missing files change nothing and say why.
#include "platform/toolbar/ToolBarModel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

using namespace toolbar;

namespace {

// A small design: a menu bar with a menu and a sub-menu, two toolbars.
void BuildDesign(ToolBarModel& model)
{
    Band* bar = model.addBand("Menu", BandKind::MenuBar);
    Band* general = model.addBand("General", BandKind::ToolBar);
    Band* poste = model.addBand("Poste", BandKind::ToolBar);
    // Tools of kind Menu have a band of their own, which menuBand() returns and which is filled
    // further down. Bands refer to tools by ID, so ID_Open and ID_Save can stand both in a menu
    // and on the General toolbar.
    for (const char* id : {"ID_Fichier", "ID_Ecran", "ID_ZipFile"})
        model.addTool(id, ToolKind::Menu);
    for (const char* id : {"ID_Open", "ID_Save", "ID_Cascade", "ID_Compresserundevis", "ID_Zoned'impression"})
        model.addTool(id, ToolKind::Button);
    model.addTool("ID_Zoom", ToolKind::ComboBox);
    bar->appendTool("ID_Fichier");
    bar->appendTool("ID_Ecran");
    Band* fichier = model.tool("ID_Fichier")->menuBand();
    fichier->appendTool("ID_Open");
    fichier->appendTool("ID_Save");
    fichier->appendSeparator();
    fichier->appendTool("ID_ZipFile");
    model.tool("ID_ZipFile")->menuBand()->appendTool("ID_Compresserundevis");
    model.tool("ID_Ecran")->menuBand()->appendTool("ID_Cascade");
    general->appendTool("ID_Open");
    general->appendTool("ID_Save");
    general->appendSeparator();
    general->appendTool("ID_Zoned'impression");
    poste->appendTool("ID_Zoom");
    // BadFilesChangeNothing looks for "row": 1 in the saved file and relies on this row number.
    poste->setDock(DockArea::Top, 1, 0);
}

// Everything a layout holds, as text.
QString Snapshot(const ToolBarModel& model)
{
    QStringList lines;
    // Bands and their tools are listed in model order, so comparing two snapshots also catches a
    // changed order.
    for (const Band* band : model.bands()) {
        lines << QString("%1 %2 %3/%4/%5 floating %6 at %7,%8: %9")
                     .arg(band->name())
                     .arg(band->visible())
                     .arg(int(band->dockArea()))
                     .arg(band->row())
                     .arg(band->position())
                     .arg(band->floating())
                     .arg(band->floatPosition().x())
                     .arg(band->floatPosition().y())
                     .arg(band->toolIds().join(','));
    }
    // Only tools with a menu get a line. A tool that exists but is placed nowhere therefore does
    // not show, which the reset test depends on.
    for (const Tool* tool : model.tools()) {
        if (tool->menuBand())
            lines << tool->id() + ": " + tool->menuBand()->toolIds().join(',');
    }
    return lines.join('\n');
}

// The user's changes: a toolbar moved, then floated on a screen left of the main one,
// another hidden, a menu rearranged, a run-time tool placed.
void Rearrange(ToolBarModel& model)
{
    model.band("Poste")->setDock(DockArea::Left, 0, 0);
    model.band("Poste")->setFloating(true, QPoint(-300, 120));
    model.band("General")->setVisible(false);
    // Index 0 is ID_Open, so General keeps ID_Save, the separator and ID_Zoned'impression.
    model.band("General")->removeAt(0);
    model.tool("ID_Fichier")->menuBand()->removeTool("ID_Save");
    model.addTool("ID_00", ToolKind::StateButton);
    model.tool("ID_Ecran")->menuBand()->appendTool("ID_00");
}

TEST(ToolBarLayout, SavedLayoutRestores)
{
    const QString path = testsupport::Home() + "ATBSaveMDI.atb";
    ToolBarModel model;
    BuildDesign(model);
    Rearrange(model);
    const QString saved = Snapshot(model);
    ASSERT_EQ(model.saveLayout(path), LayoutResult::Done);

    // Into a fresh control made from the design: the run-time tool of the
    // earlier session does not exist there and is skipped.
    ToolBarModel fresh;
    BuildDesign(fresh);
    // The spy is created after BuildDesign so that it counts the signals of the load alone.
    QSignalSpy spy(&fresh, &ToolBarModel::changed);
    ASSERT_EQ(fresh.loadLayout(path), LayoutResult::Done);
    EXPECT_EQ(spy.count(), 1) << "a load is reported as one change";
    QString expected = saved;
    // ID_00 stands last in the menu of ID_Ecran, so cutting it from that line gives the one
    // difference allowed between the two snapshots.
    expected.replace("ID_Cascade,ID_00", "ID_Cascade");
    EXPECT_EQ(Snapshot(fresh), expected);

    // Into the control that saved it, after further changes: all of it comes back.
    model.band("Poste")->setDock(DockArea::Bottom, 2, 3);
    model.band("Poste")->setFloating(false);
    model.tool("ID_Ecran")->menuBand()->clear();
    model.band("General")->appendTool("ID_Open");
    // ID_00 still exists in this model, so here the snapshot must match without any adjustment.
    ASSERT_EQ(model.loadLayout(path), LayoutResult::Done);
    EXPECT_EQ(Snapshot(model), saved);
}

TEST(ToolBarLayout, SavingReplacesTheFileAndLeavesNoTemporaryFile)
{
    const QString path = testsupport::Home() + "ATBSaveBOR.atb";
    testsupport::WriteFile(path, "old layout");
    ToolBarModel model;
    BuildDesign(model);
    ASSERT_EQ(model.saveLayout(path), LayoutResult::Done);
    EXPECT_TRUE(testsupport::ReadFile(path).contains("Zeraderu toolbar layout"));
    // The whole home folder is listed, so a temporary file left under any ordinary name would fail
    // the test. This also requires that the folder holds no other files at the start.
    EXPECT_EQ(QDir(testsupport::Home()).entryList(QDir::Files), QStringList({"ATBSaveBOR.atb"}));

    // A missing folder is not created for the layout; the save reports the failure.
    EXPECT_EQ(model.saveLayout(testsupport::Home() + "missing/ATBSaveMDI.atb"), LayoutResult::WriteFailed);
}

TEST(ToolBarLayout, BadFilesChangeNothing)
{
    ToolBarModel source;
    BuildDesign(source);
    const QString good = testsupport::Home() + "good.atb";
    ASSERT_EQ(source.saveLayout(good), LayoutResult::Done);
    // The altered files start from a real saved layout, so each differs from a valid one in a
    // single respect. The replacements depend on the exact spelling of the saved JSON, spaces
    // included. If that changed, nothing would be replaced, the load would return Done and the
    // case would fail visibly.
    const QByteArray valid = testsupport::ReadFile(good);

    QByteArray newer = valid;
    newer.replace("\"version\": 1", "\"version\": 2");
    QByteArray badRow = valid;
    badRow.replace("\"row\": 1", "\"row\": \"one\"");
    QByteArray badTools = valid;
    badTools.replace("\"ID_Zoom\"", "7");
    // Each call works on its own copy of the valid bytes, so the cases do not affect one another.
    // The replacement applies to every band that is saved as not floating.
    auto floating = [&valid](const char* keys) {
        QByteArray bytes = valid;
        return bytes.replace("\"floating\": false", keys);
    };
    QByteArray otherFormat = valid;
    otherFormat.replace("Zeraderu toolbar layout", "Something else");

    struct Case {
        const char* what;
        QByteArray content;
        LayoutResult expected;
    };
    // A later version has its own result, apart from Damaged, though its content is otherwise that
    // of a valid file. Floating needs both coordinates as whole numbers: true alone is refused,
    // and so is a floatX of 1.5.
    const Case cases[] = {
        {"empty", "", LayoutResult::Damaged},
        {"binary garbage", QByteArray("\x00\xff\x12\x80 ATB", 9), LayoutResult::Damaged},
        {"truncated", valid.left(valid.size() / 2), LayoutResult::Damaged},
        {"not ours", "{\"bands\": [], \"menus\": []}", LayoutResult::Damaged},
        {"other format", otherFormat, LayoutResult::Damaged},
        {"row not a number", badRow, LayoutResult::Damaged},
        {"tool ID not a text", badTools, LayoutResult::Damaged},
        {"floating not a Boolean", floating("\"floating\": \"yes\""), LayoutResult::Damaged},
        {"floating without its place", floating("\"floating\": true"), LayoutResult::Damaged},
        {"floating place not whole", floating("\"floating\": true, \"floatX\": 1.5, \"floatY\": 0"),
         LayoutResult::Damaged},
        {"later version", newer, LayoutResult::NewerVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = testsupport::Home() + "bad.atb";
        testsupport::WriteFile(path, c.content);
        ToolBarModel model;
        BuildDesign(model);
        // The model must differ from the design stored in the file. Otherwise a load that applied
        // some bands before finding the error could leave the snapshot unchanged and go unnoticed.
        Rearrange(model);
        const QString before = Snapshot(model);
        // Created after Rearrange, whose own changes would otherwise be counted; a refused load
        // must send no signal.
        QSignalSpy spy(&model, &ToolBarModel::changed);
        EXPECT_EQ(model.loadLayout(path), c.expected);
        EXPECT_EQ(Snapshot(model), before);
        EXPECT_EQ(spy.count(), 0);
    }

    ToolBarModel model;
    EXPECT_EQ(model.loadLayout(testsupport::Home() + "none.atb"), LayoutResult::FileMissing);
    EXPECT_EQ(model.loadLayout(testsupport::Home()), LayoutResult::Unreadable) << "a folder";
}

TEST(ToolBarLayout, ALayoutOfTheEarlierShapeDocksEveryToolbar)
{
    const QString path = testsupport::Home() + "ATBSaveMDI.atb";
    ToolBarModel source;
    BuildDesign(source);
    // Right differs from the Top of the design, so the final check shows that the dock area came
    // from the file.
    source.band("Poste")->setDock(DockArea::Right, 0, 0);
    ASSERT_EQ(source.saveLayout(path), LayoutResult::Done);
    // Written before toolbars could float: no floating keys at all.
    QByteArray earlier = testsupport::ReadFile(path);
    // The comma goes with the key so that the rest stays valid JSON. Files without the key are
    // accepted, unlike those that give it a wrong value.
    earlier.replace("\"floating\": false,", "");
    // Guards the replacement above: had it matched nothing, the test would load a current file and
    // prove nothing about the earlier shape.
    ASSERT_FALSE(earlier.contains("floating"));
    testsupport::WriteFile(path, earlier);

    ToolBarModel model;
    BuildDesign(model);
    // The band floats before the load, so a missing key must actively dock it rather than leave
    // its state alone.
    model.band("Poste")->setFloating(true, QPoint(200, 300));
    ASSERT_EQ(model.loadLayout(path), LayoutResult::Done);
    EXPECT_FALSE(model.band("Poste")->floating());
    EXPECT_EQ(model.band("Poste")->dockArea(), DockArea::Right);
}

TEST(ToolBarLayout, ResetBringsBackTheDesign)
{
    ToolBarModel model;
    BuildDesign(model);
    // Building the bands does not by itself record a design; until keepDesign is called there is
    // nothing to go back to.
    EXPECT_EQ(model.resetLayout(), LayoutResult::NoDesign);
    model.keepDesign();
    const QString design = Snapshot(model);
    Rearrange(model);
    ASSERT_EQ(model.resetLayout(), LayoutResult::Done);
    // ID_00 is out of the ID_Ecran menu again, so the snapshots agree although the tool itself
    // still exists.
    EXPECT_EQ(Snapshot(model), design);
    EXPECT_NE(model.tool("ID_00"), nullptr) << "a reset rearranges; it removes no tool";
}

} // namespace
