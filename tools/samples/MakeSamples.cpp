// Writes the shipped sample estimate and model into the folder given as the
// only argument (the program folder). No window is shown: a failure is
// printed and the exit code is 1.
#include "mainwindow/SampleEstimates.h"
#include "platform/ui/Backend.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Prints what would have been a box; every question is answered No.
class PrintingUi final : public ui::Backend {
public:
    int messageBox(const ui::MessageBoxRequest& request) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(request.prompt));
        return request.buttons() == ui::vbYesNo || request.buttons() == ui::vbYesNoCancel ? ui::vbNo : ui::vbOK;
    }
    bool inputBox(const QString&, const QString&, QString&) override { return false; }
    QStringList openFiles(const ui::FileDialogRequest&) override { return {}; }
    QString saveFile(const ui::FileDialogRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    void beep() override {}
    void setMousePointer(ui::MousePointer) override {}
    void waitSeconds(float) override {}
    [[noreturn]] void endProcess(int exitCode) override { std::exit(exitCode); }
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeraderu_make_samples <program folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home; // no user folder is touched
    qputenv("ZERADERU_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    PrintingUi printing;
    ui::SetBackend(&printing);

    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const bool made =
        mainwindow::WriteShippedEstimate(mainwindow::ShippedEstimate::Sample,
                                         folder +
                                             mainwindow::ShippedEstimateName(mainwindow::ShippedEstimate::Sample)) &&
        mainwindow::WriteShippedEstimate(mainwindow::ShippedEstimate::Model,
                                         folder + QString::fromUtf8(mainwindow::ShippedModelsFolder) +
                                             mainwindow::ShippedEstimateName(mainwindow::ShippedEstimate::Model));
    ui::SetBackend(nullptr);
    if (!made)
        std::fprintf(stderr, "the shipped estimates could not be made in %s\n", qPrintable(folder));
    return made ? 0 : 1;
}
