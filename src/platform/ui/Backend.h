// What ui's calls are served by: the Qt backend in the program, a scripted
// double in tests.
#pragma once

#include "platform/ui/Ui.h"

#include <memory>

class QFileDialog;
class QWidget;

namespace ui {

class Backend {
public:
    virtual ~Backend() = default;
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // Returns false on Cancel.
    virtual bool inputBox(const QString& prompt, const QString& title, QString& text) = 0;
    virtual QStringList openFiles(const FileDialogRequest& request) = 0;
    virtual QString saveFile(const FileDialogRequest& request) = 0;
    virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;
    virtual void beep() = 0;
    virtual void setMousePointer(MousePointer pointer) = 0;
    virtual void waitSeconds(float seconds) = 0;
    [[noreturn]] virtual void endProcess(int exitCode) = 0;
};

// The backend in use; the Qt one unless a test installed another.
Backend& CurrentBackend();
// Installs a backend (not owned); nullptr goes back to the Qt backend.
void SetBackend(Backend* backend);
// The Qt backend, for doubles that pass some calls through.
Backend& QtBackend();

// The file dialog the Qt backend shows for `request`: Qt's own dialog, whose
// texts follow LoadQtTranslations, in the request's folder with its file name
// selected, and whose filters match names whatever their case.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, bool save, QWidget* parent = nullptr);

} // namespace ui
