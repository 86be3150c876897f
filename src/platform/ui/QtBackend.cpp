/*
 * Serves the Backend interface with real Qt widgets: modal boxes, file dialogs, the cursor, timed
 * waits and the end of the process. A box's style picks a list of buttons paired with answers, and
 * the button clicked is turned back into an answer through that same list. The open and save
 * dialogs share MakeFileDialog, which configures a dialog from the request and leaves running it
 * to the caller. QtBackend hands out one object, made on first use.
 */
#include "platform/ui/Backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

QString BoxTitle(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationName() : title;
}

// The buttons of each button set, in order, with their answers.
QList<QPair<QMessageBox::StandardButton, int>> ButtonsOf(int buttons)
{
    // Style 0 (vbOKOnly) and the unassigned values 6 to 15 fall to the default, so the list is
    // never empty; messageBox relies on this when it indexes the list and takes its front.
    switch (buttons) {
    case vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default: return {{QMessageBox::Ok, vbOK}};
    }
}

QMessageBox::Icon IconOf(int icon)
{
    // The icon field is one number, not a set of flags: vbExclamation is 48, which is also 16 +
    // 32, so the field must be compared whole.
    switch (icon) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

class QtUiBackend final : public Backend {
public:
    int messageBox(const MessageBoxRequest& request) override
    {
        QMessageBox box(IconOf(request.icon()), BoxTitle(request.title), request.prompt, QMessageBox::NoButton,
                        QApplication::activeWindow());
        const auto buttons = ButtonsOf(request.buttons());
        for (const auto& [button, answer] : buttons)
            box.addButton(button);
        // A default past the end falls back to the last button: vbYesNo + vbDefaultButton3 asks
        // for index 2 of two buttons, and min(2, 1) selects No.
        const int def = std::min<int>(request.defaultButton(), int(buttons.size()) - 1);
        box.setDefaultButton(buttons[def].first);
        const auto cancel = std::find_if(buttons.begin(), buttons.end(), [](const auto& b) { return b.second == vbCancel; });
        // A set without Cancel leaves the choice of the escape button to Qt.
        if (cancel != buttons.end())
            box.setEscapeButton(cancel->first);
        box.exec();
        for (const auto& [button, answer] : buttons)
            if (box.clickedButton() == box.button(button))
                return answer;
        // Reached when no listed button was clicked: Cancel if the set has it, else the first
        // answer.
        return cancel != buttons.end() ? vbCancel : buttons.front().second;
    }

    bool inputBox(const QString& prompt, const QString& title, QString& text) override
    {
        bool ok = false;
        const QString typed = QInputDialog::getText(QApplication::activeWindow(), BoxTitle(title), prompt,
                                                    QLineEdit::Normal, text, &ok);
        // The caller's text changes only on OK, so `ok` is what tells an accepted empty text from
        // Cancel.
        if (ok)
            text = typed;
        return ok;
    }

    QStringList openFiles(const FileDialogRequest& request) override
    {
        const auto dialog = MakeFileDialog(request, false, QApplication::activeWindow());
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    }

    QString saveFile(const FileDialogRequest& request) override
    {
        const auto dialog = MakeFileDialog(request, true, QApplication::activeWindow());
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    }

    QString chooseFolder(const QString& title, const QString& startFolder) override
    {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, startFolder,
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    }

    void beep() override { QApplication::beep(); }

    void setMousePointer(MousePointer pointer) override
    {
        // Qt keeps override cursors on a stack and each hourglass call pushes one. The other
        // branch pops until the stack is empty, so one call undoes them all, including cursors
        // pushed elsewhere.
        if (pointer == MousePointer::Hourglass)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
    }

    void waitSeconds(float seconds) override
    {
        if (seconds <= 0) {
            QCoreApplication::processEvents();
            return;
        }
        QEventLoop loop;
        // The nested loop delivers events for the whole wait (0.25 gives 250 ms), so slots can
        // run, and change the caller's state, before this returns.
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }

    [[noreturn]] void endProcess(int exitCode) override
    {
        // Buffered output is written before std::exit runs the exit handlers and static
        // destructors; objects on the stack are not destroyed.
        std::fflush(nullptr);
        std::exit(exitCode);
    }
};

} // namespace

Backend& QtBackend()
{
    static QtUiBackend backend;
    return backend;
}

// The caller owns the dialog and must release it before `parent` is destroyed, since a Qt parent
// deletes its children too.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, bool save, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.folder);
    // Qt's own dialog speaks the program's language and lists names of any case.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // newFileAllowed wins over multiSelect: AnyFile takes a single name, whether or not it exists.
    if (save || request.newFileAllowed)
        dialog->setFileMode(QFileDialog::AnyFile);
    else
        dialog->setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = ToQtFilter(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        // filterIndex counts from 1, so 2 selects filters[1]; 0 or an index past the end falls
        // back to the first filter.
        dialog->selectNameFilter(filters.value(request.filterIndex - 1, filters.front()));
    }
    dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

} // namespace ui
