/*
 * Plays a queue of scripted answers to code that asks for boxes and dialogs. The expect methods
 * append to the queue and return the object, so calls chain; each request then goes through take,
 * which removes the front entry only when its kind matches. Otherwise the failure handler is told
 * and the request gets the answer of a cancelled dialog. Waits are added up, and slept through
 * only when real waits are on.
 */
#include "platform/ui/ScriptedUi.h"

#include <QCoreApplication>

#include <cstdio>

namespace ui {

// Until another handler is set, a mismatch is only printed to stderr and the run goes on. A
// replacement must be callable, as an empty std::function throws when called.
ScriptedUi::ScriptedUi()
    : fail_([](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); })
{
}

ScriptedUi::~ScriptedUi() = default;

ScriptedUi& ScriptedUi::expectBox(const QString& containing, int answer)
{
    expected_.push_back({Kind::Box, containing, answer, {}, false});
    return *this;
}

ScriptedUi& ScriptedUi::expectInput(const QString& containing, const QString& reply, bool cancel)
{
    // The reply travels as the first entry of `files`; the separate cancel flag lets an empty
    // reply still count as OK.
    expected_.push_back({Kind::Input, containing, vbOK, {reply}, cancel});
    return *this;
}

ScriptedUi& ScriptedUi::expectOpenFiles(const QStringList& files)
{
    expected_.push_back({Kind::OpenFiles, {}, vbOK, files, files.isEmpty()});
    return *this;
}

ScriptedUi& ScriptedUi::expectSaveFile(const QString& file)
{
    expected_.push_back({Kind::SaveFile, {}, vbOK, {file}, file.isEmpty()});
    return *this;
}

ScriptedUi& ScriptedUi::expectFolder(const QString& folder)
{
    expected_.push_back({Kind::Folder, {}, vbOK, {folder}, folder.isEmpty()});
    return *this;
}

QString ScriptedUi::describe(const Expectation& e)
{
    switch (e.kind) {
    case Kind::Box: return QStringLiteral("message box containing \"%1\"").arg(e.containing);
    case Kind::Input: return QStringLiteral("input box containing \"%1\"").arg(e.containing);
    case Kind::OpenFiles: return QStringLiteral("open-file dialog");
    case Kind::SaveFile: return QStringLiteral("save-file dialog");
    case Kind::Folder: return QStringLiteral("folder chooser");
    }
    return {};
}

QStringList ScriptedUi::pending() const
{
    QStringList out;
    for (const Expectation& e : expected_)
        out << describe(e);
    return out;
}

std::optional<ScriptedUi::Expectation> ScriptedUi::take(Kind kind, const QString& what)
{
    // A mismatch leaves the front entry in place: with an input box expected first and a message
    // box after it, an early message box is reported and the input box is still awaited.
    if (expected_.empty() || expected_.front().kind != kind) {
        fail_(QStringLiteral("Unexpected %1%2").arg(what,
              expected_.empty() ? QString() : QStringLiteral(" (expected a %1)").arg(describe(expected_.front()))));
        return std::nullopt;
    }
    // Copied before pop_front, which destroys the element that front() refers to.
    Expectation e = expected_.front();
    expected_.pop_front();
    return e;
}

int ScriptedUi::messageBox(const MessageBoxRequest& request)
{
    // Recorded before matching, so that boxes nobody expected are listed too.
    shown_ << request;
    const QString what = QStringLiteral("message box: [%1] %2").arg(request.title, request.prompt);
    const auto e = take(Kind::Box, what);
    if (!e)
        return vbCancel;
    // take has already consumed the entry, so after a wrong text the next request meets the
    // following expectation. An empty `containing` matches any box.
    if (!request.prompt.contains(e->containing) && !request.title.contains(e->containing)) {
        fail_(QStringLiteral("Wrong %1 (expected a %2)").arg(what, describe(*e)));
        return vbCancel;
    }
    return e->answer;
}

bool ScriptedUi::inputBox(const QString& prompt, const QString& title, QString& text)
{
    const auto e = take(Kind::Input, QStringLiteral("input box: [%1] %2").arg(title, prompt));
    if (!e || e->cancel)
        return false;
    // A wrong text is reported here, but the scripted reply is still given, unlike in messageBox.
    if (!prompt.contains(e->containing) && !title.contains(e->containing))
        fail_(QStringLiteral("Wrong input box: [%1] %2 (expected %3)").arg(title, prompt, describe(*e)));
    text = e->files.value(0);
    return true;
}

QStringList ScriptedUi::openFiles(const FileDialogRequest& request)
{
    fileDialogs_ << request;
    const auto e = take(Kind::OpenFiles, QStringLiteral("open-file dialog: ") + request.title);
    return e ? e->files : QStringList();
}

QString ScriptedUi::saveFile(const FileDialogRequest& request)
{
    fileDialogs_ << request;
    const auto e = take(Kind::SaveFile, QStringLiteral("save-file dialog: ") + request.title);
    return e ? e->files.value(0) : QString();
}

QString ScriptedUi::chooseFolder(const QString& title, const QString&)
{
    const auto e = take(Kind::Folder, QStringLiteral("folder chooser: ") + title);
    return e ? e->files.value(0) : QString();
}

void ScriptedUi::waitSeconds(float seconds)
{
    waited_ += seconds;
    if (realWaits_)
        QtBackend().waitSeconds(seconds);
    else
        QCoreApplication::processEvents();
}

void ScriptedUi::endProcess(int exitCode)
{
    // Throwing also honours [[noreturn]]: the exception leaves through ui::EndProcess before its
    // abort, and unwinding runs destructors such as BusyCursor's.
    throw ProcessEnded{exitCode};
}

} // namespace ui
