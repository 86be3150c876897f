// A main toolbar control built from the design and registered, with the user
// settings folder in the test's home; estimate windows that give a view letter.
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"
#include "toolbars/EstimateToolState.h"
#include "toolbars/ToolbarConfiguration.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

class MainToolbarTest : public testing::Test {
protected:
    void SetUp() override
    {
        startup::G().UserSettingsFolder = testsupport::Home();
        toolbars::BuildMainToolbars(model);
        toolbars::SetMainToolBarModel(&model);
    }
    void TearDown() override
    {
        toolbars::SetMainToolBarModel(nullptr);
        for (auto& window : startup::G().Estimates.EstimateWindows)
            delete window.data();
    }

    toolbar::Tool& tool(const char* id)
    {
        toolbar::Tool* found = model.tool(QString::fromUtf8(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    toolbar::Band& band(const char* name) { return *model.band(QString::fromUtf8(name)); }

public:
    // An estimate window with the main workbook and the environment workbook;
    // the state the tables read is `state`, the sheet lock is `sheetLocked`.
    struct EstimateWindow : QWidget, startup::EstimateWindowBase, toolbars::ToolStateWindow {
        sheet::SheetView* F1Book1(int index) const override
        {
            return index == 0 ? book : index == 1 ? environment : nullptr;
        }
        toolbars::EstimateToolState ToolState() const override { return state; }
        bool IsThatSheetLocked() override { return sheetLocked; }
        void SetNomenclatureSettings(const toolbars::NomenclatureSettings& settings) override
        {
            state.Nomenclature = settings;
        }
        void ReturnToManagement() override { state.DoNotRecordToManagement = false; }
        sheet::SheetView* book = new sheet::SheetView(const_cast<EstimateWindow*>(this));
        sheet::SheetView* environment = new sheet::SheetView(const_cast<EstimateWindow*>(this));
        toolbars::EstimateToolState state;
        bool sheetLocked = false;
    };

protected:
    // Marks `slot` in use with a window showing view `letter` and makes it active.
    EstimateWindow& OpenEstimate(int slot, const QString& letter, const QString& file = QString())
    {
        auto& e = startup::G().Estimates;
        if (e.slotCount() <= slot)
            e.resize(slot + 1);
        delete e.EstimateWindows[std::size_t(slot)].data();
        auto* window = new EstimateWindow;
        window->QuotationID = qint16(slot);
        window->TheWhereAmIString = letter;
        e.EstimateWindows[std::size_t(slot)] = window;
        e.EstimateSlotInUse[std::size_t(slot)] = true;
        e.EstimateFileNames[std::size_t(slot)] = file;
        startup::G().CurrentQuotationID = slot;
        return *window;
    }

    toolbar::ToolBarModel model;
};
