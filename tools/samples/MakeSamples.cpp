// Writes the shipped sample estimate, its article and group bases, the order
// format, the model and the quotation letter into the folder given as the only
// argument (the program folder, which holds the language file and the sheet
// template). No window is shown: a failure is printed and the exit code is 1.
#include "exchange/word/LetterTemplate.h"
#include "exchange/word/MailMerge.h"
#include "mainwindow/SampleArticleBase.h"
#include "mainwindow/SampleEstimates.h"
#include "mainwindow/SampleGroupBase.h"
#include "mainwindow/SampleOrderFormat.h"
#include "platform/ui/Backend.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/StartProcedure.h"
#include "startup/UserSettingsFolder.h"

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
    if (startup::ReadLanguageFile(folder + QStringLiteral("TRResFR.dll")) != startup::LanguageFileRead::Loaded) {
        std::fprintf(stderr, "the language file of %s cannot be read\n", qPrintable(folder));
        return 1;
    }
    // The windows that price and save the sample lay their columns out from the field table, as after a start.
    startup::BuildMinuteFieldTable();
    // The sample is priced in an estimate window, which takes its sheet template from the program folder.
    startup::Globals& g = startup::G();
    g.ProgramFolder = folder;
    g.TempFolder = home.path() + QStringLiteral("/Temp/");
    g.UserSettingsFolder = home.path() + QStringLiteral("/Settings/");
    QDir().mkpath(g.TempFolder);
    QDir().mkpath(g.UserSettingsFolder);
    startup::SetSharedWorkspace();

    QString error;
    const QString bases = folder + startup::ShippedBasesFolder + QStringLiteral("01/");
    const bool made =
        QDir().mkpath(bases) && mainwindow::WriteSampleArticleBase(bases) && mainwindow::WriteSampleGroupBase(bases) &&
        mainwindow::WriteSampleOrderFormat(folder) &&
        mainwindow::WriteShippedEstimate(mainwindow::ShippedEstimate::Sample,
                                         folder +
                                             mainwindow::ShippedEstimateName(mainwindow::ShippedEstimate::Sample)) &&
        mainwindow::WriteShippedEstimate(mainwindow::ShippedEstimate::Model,
                                         folder + QString::fromUtf8(mainwindow::ShippedModelsFolder) +
                                             mainwindow::ShippedEstimateName(mainwindow::ShippedEstimate::Model)) &&
        word::WriteQuotationLetterTemplate(folder + QLatin1String(word::ShippedLetterTemplate), error);
    ui::SetBackend(nullptr);
    if (!made)
        std::fprintf(stderr, "the shipped estimates or letter could not be made in %s %s\n", qPrintable(folder),
                     qPrintable(error));
    return made ? 0 : 1;
}
