// An estimate made by the estimate creator, opened in a new estimate window
// with the main window's toolbar registered.
#pragma once

#include "estimatewindow/Poste.h"

#include "database/Globals.h"
#include "estimate/minute/Globals.h"

#include "../estimate/tasks/TaskFixture.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "TestSupport.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace estimatewindow::test {

// Root; task 1 with sub-tasks 1.1 and 1.2; task 2.
inline const std::vector<tasks::test::TaskSpec> SmallTree = {
    {tasks::RootKey, 0, QString()},
    {QStringLiteral("0101000000000000"), 1, QStringLiteral("1")},
    {QStringLiteral("0101010000000000"), 2, QStringLiteral("1.1")},
    {QStringLiteral("0101020000000000"), 3, QStringLiteral("1.2")},
    {QStringLiteral("0102000000000000"), 4, QStringLiteral("2")},
};

// A picture of a widget for a look by eye, written where ZERADERU_SHOTS names a folder.
inline void Shot(QWidget& widget, const char* name)
{
    const QString folder = qEnvironmentVariable("ZERADERU_SHOTS");
    if (!folder.isEmpty())
        widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

class PosteFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The minute's program-wide values start afresh: a test builds the field table it needs.
        minute::ResetGlobals();
        startup::G().ProgramFolder = testsupport::Home();
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        startup::G().TempFolder = testsupport::Home() + QStringLiteral("Temp/");
        QDir().mkpath(startup::G().TempFolder);
        // The close of the last estimate reads the settings file again.
        startup::SaveMainSettings();
        tasks::test::TemplatePath();
        toolbars::BuildMainToolbars(bar_);
        toolbars::SetMainToolBarModel(&bar_);
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr; // a test's dialog stand-in ends with it
        toolbars::SetMainToolBarModel(nullptr);
        if (window_) {
            window_->Quitting = true;
            if (startup::G().Estimates.EstimateSlotInUse[size_t(slot_)])
                startup::ReleaseEstimateSlot(slot_);
        }
    }
    Poste& open(const std::vector<tasks::test::TaskSpec>& tasks)
    {
        return open(tasks::test::MakeEstimate(QStringLiteral("Views"), tasks));
    }
    // The estimate file at `path` in a new window.
    Poste& open(const QString& path)
    {
        slot_ = startup::AllocateEstimateSlot();
        startup::G().CurrentQuotationID = slot_;
        window_ = makeWindow();
        window_->resize(900, 600);
        auto& e = startup::G().Estimates;
        window_->Files = estimatefile::EstimateFiles(path, estimatefile::EstimateKind::Database);
        estimatefile::PublishSlotFiles(slot_, window_->Files);
        e.EstimateWindows[size_t(slot_)] = window_;
        e.EstimateSlotInUse[size_t(slot_)] = true;
        EXPECT_FALSE(estimatefile::LoadEstimateOptions(window_->Options, slot_,
                                                       static_cast<options::OptionsWindow&>(*window_).OptionsLink()));
        window_->show();
        window_->EmulateFormLoading();
        return *window_;
    }
    toolbar::Tool& tool(const char* id) { return *bar_.tool(QLatin1String(id)); }
    // The minute of the task at `position`, in view M.
    static void showMinuteOf(Poste& w, int position)
    {
        w.Catalog()->setCurrentItem(tasks::FindTreeItem(*w.Catalog(), position));
        w.MenuStrip(QStringLiteral("M"));
    }
    // The window `open` makes; a fixture may watch calls on a window of its own.
    virtual Poste* makeWindow() { return new Poste; }

    toolbar::ToolBarModel bar_;
    int slot_ = 0;
    QPointer<Poste> window_;
};

} // namespace estimatewindow::test
