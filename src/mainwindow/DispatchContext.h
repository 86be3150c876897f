// What a command of the dispatcher runs with, shared by the tool and combo commands.
#pragma once

#include "estimate/bordereau/PricingCommands.h"
#include "estimate/environment/EnvironmentCommands.h"
#include "estimate/minute/FixForcedPrices.h"
#include "estimate/minute/LineAttachmentCommands.h"
#include "estimate/minute/MinuteCommands.h"
#include "estimate/minute/MinuteFormatCommands.h"
#include "estimate/minute/MinuteImportCommands.h"
#include "estimate/minute/MinuteToolCommands.h"
#include "estimate/minute/ProgressPercentage.h"
#include "estimate/sheet/SheetCommands.h"
#include "estimate/tasks/TaskCommands.h"
#include "mainwindow/CommandDispatcher.h"
#include "startup/MinuteUndo.h"
#include "startup/WindowSlots.h"

#include <QString>

#include <cstring>

namespace mainwindow {

class MDITR;

// True when the view letter is one of `letters`.
inline bool ViewIsOneOf(const QString& view, const char* letters)
{
    return view.size() == 1 && view.at(0).unicode() < 128 &&
           std::strchr(letters, char(view.at(0).unicode())) != nullptr;
}

// The commands of one subsystem that `window` carries out; a window without
// them (a stand-in, or none) takes their defaults, which do nothing.
template <class Commands> Commands& CommandsOf(startup::EstimateWindowBase* window)
{
    if (auto* commands = window ? window->Find<Commands>() : nullptr)
        return *commands;
    static Commands none;
    return none;
}

// One command as it runs: the frame, the active estimate window (null when
// none is open) and the view letter read for the click.
struct Command {
    MDITR& frame;
    startup::EstimateWindowBase* window;
    QString view;

    bool in(const char* letters) const { return ViewIsOneOf(view, letters); }
    template <class Commands> Commands& as() const { return CommandsOf<Commands>(window); }
    // The part of the window that answers `Interface`; null without a window or such a part.
    template <class Interface> Interface* find() const { return window ? window->Find<Interface>() : nullptr; }
    // Commits the pending minute transaction; Undo is no longer offered.
    void closeUndoPoint() const { as<startup::MinuteUndo>().CommitAndBeginTrans(-1, QString()); }
    void fileItem(qint16 index) const
    {
        if (window)
            window->MnuFileItem_Click(index);
    }
    void toolsItem(qint16 index) const
    {
        if (window)
            window->MnuToolsItem_Click(index);
    }
    void dataItem(qint16 index) const
    {
        if (window)
            CommandsOf<tasks::TaskCommands>(window).MnuDataItem_Click(index);
    }
};

// The route of combo box `id`'s change (None: not a combo of the dispatcher); whether it
// runs in the active view.
CommandRoute ComboRouteOf(const QString& id);
bool ComboChangeAvailable(const QString& id);

// The one answer of a command whose owner is not built yet.
void ShowCommandNotAvailable();

} // namespace mainwindow
