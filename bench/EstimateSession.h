// A program session for the benchmarks that open estimates through the main window.
#pragma once

#include "estimate/tasks/EstimateSheet.h"
#include "estimatewindow/Poste.h"
#include "mainwindow/Globals.h"
#include "mainwindow/MDITR.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Secrets.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MainSettings.h"
#include "startup/StartProcedure.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace benchsupport {

// What the program has around an open estimate: settings, cache and program
// folders under `home`, the language table, boxes answered by a script (an
// unexpected box is printed), and the main window shown.
class EstimateSession {
public:
    explicit EstimateSession(const QString& home)
    {
        shell::SetSecretBackend(&secrets_);
        startup::ResetGlobals();
        mainwindow::ResetGlobals();
        const QString languageFile = QCoreApplication::applicationDirPath() + QStringLiteral("/TRResFR.dll");
        ready_ = startup::ReadLanguageFile(languageFile) == startup::LanguageFileRead::Loaded;
        startup::Globals& g = startup::G();
        g.UserSettingsFolder = home + QStringLiteral("settings/");
        g.TempFolder = home + QStringLiteral("Temp/");
        g.CacheRoot = home + QStringLiteral("cache");
        g.ProgramFolder = home + QStringLiteral("program/");
        g.CacheDrive = QStringLiteral("#");
        g.OfficeInstallProgram = home + QStringLiteral("none/soffice");
        for (const QString& folder : {g.UserSettingsFolder, g.TempFolder, g.ProgramFolder})
            QDir().mkpath(folder);
        startup::SetSharedWorkspace();
        sheet::Workbook book;
        tasks::BuildPstSheetTemplate(book);
        book.write(g.ProgramFolder + tasks::TemplateFileName);
        startup::SaveMainSettings();
        ui::SetBackend(&ui_);
        frame_ = std::make_unique<mainwindow::MDITR>();
        frame_->show();
        QCoreApplication::processEvents();
    }
    ~EstimateSession() { ui::SetBackend(nullptr); }
    bool ready() const { return ready_; }
    // The boxes shown, answered as scripted.
    ui::ScriptedUi& boxes() { return ui_; }

    // Opens `path` as File Open does, then lays out and paints the estimate window.
    estimatewindow::Poste* open(const QString& path)
    {
        frame_->FileToOpen = path;
        frame_->MnuFileItem_Click(11);
        const auto& e = startup::G().Estimates;
        const int slot = startup::G().CurrentQuotationID;
        if (slot < 0 || slot >= e.slotCount())
            return nullptr;
        auto* window = qobject_cast<estimatewindow::Poste*>(e.EstimateWindows[size_t(slot)].data());
        if (window) {
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(window->grab().width());
        }
        return window;
    }

private:
    shell::InMemorySecrets secrets_;
    ui::ScriptedUi ui_;
    std::unique_ptr<mainwindow::MDITR> frame_;
    bool ready_ = false;
};

} // namespace benchsupport
