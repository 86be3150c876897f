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
        const int def = std::min<int>(request.defaultButton(), int(buttons.size()) - 1);
        box.setDefaultButton(buttons[def].first);
        const auto cancel = std::find_if(buttons.begin(), buttons.end(), [](const auto& b) { return b.second == vbCancel; });
        if (cancel != buttons.end())
            box.setEscapeButton(cancel->first);
        box.exec();
        for (const auto& [button, answer] : buttons)
            if (box.clickedButton() == box.button(button))
                return answer;
        return cancel != buttons.end() ? vbCancel : buttons.front().second;
    }

    bool inputBox(const QString& prompt, const QString& title, QString& text) override
    {
        bool ok = false;
        const QString typed = QInputDialog::getText(QApplication::activeWindow(), BoxTitle(title), prompt,
                                                    QLineEdit::Normal, text, &ok);
        if (ok)
            text = typed;
        return ok;
    }

    QStringList openFiles(const FileDialogRequest& request) override
    {
        const QString start = request.folder + request.fileName;
        QString selected = SelectedFilter(request);
        if (request.multiSelect)
            return QFileDialog::getOpenFileNames(QApplication::activeWindow(), request.title, start,
                                                 ToQtFilter(request.filter), &selected);
        const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), request.title, start,
                                                          ToQtFilter(request.filter), &selected);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }

    QString saveFile(const FileDialogRequest& request) override
    {
        QString selected = SelectedFilter(request);
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), request.title,
                                            request.folder + request.fileName, ToQtFilter(request.filter), &selected);
    }

    QString chooseFolder(const QString& title, const QString& startFolder) override
    {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, startFolder);
    }

    void beep() override { QApplication::beep(); }

    void setMousePointer(MousePointer pointer) override
    {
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
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }

    [[noreturn]] void endProcess(int exitCode) override
    {
        std::fflush(nullptr);
        std::exit(exitCode);
    }

private:
    static QString SelectedFilter(const FileDialogRequest& request)
    {
        const QStringList entries = ToQtFilter(request.filter).split(QStringLiteral(";;"));
        const int index = request.filterIndex - 1;
        return index >= 0 && index < entries.size() ? entries[index] : QString();
    }
};

} // namespace

Backend& QtBackend()
{
    static QtUiBackend backend;
    return backend;
}

} // namespace ui
