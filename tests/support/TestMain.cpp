// Shared main of every test executable.
#include "TestSupport.h"

#include "platform/shell/Folders.h"
#include "platform/shell/Secrets.h"
#include "platform/ui/Backend.h"
#include "startup/ApplicationSetup.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace testsupport {
// Defined in TestSupport.cpp but left out of its header, so that tests see only Ui() and Secrets()
// and the listener below alone sets what they return.
void SetUi(ui::ScriptedUi* scripted);
void SetSecrets(shell::InMemorySecrets* secrets);
}

namespace {

// Per test: a fresh home, fresh program-wide values with the language table,
// and a scripted ui; boxes still expected at the end fail the test.
class PerTestSetup : public testing::EmptyTestEventListener {
public:
    // Keeps the texts read once by main, so that each test gets them back without reading the
    // language file again.
    explicit PerTestSetup(std::array<QString, startup::LastTextNumber + 1> texts) : texts_(std::move(texts)) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        home_ = std::make_unique<QTemporaryDir>();
        // Home() reads this variable on each call, so it follows the new folder at once.
        qputenv("ZERADERU_HOME", home_->path().toUtf8());
        shell::SetRunningProgramFolder(QString());
        secrets_ = std::make_unique<shell::InMemorySecrets>();
        shell::SetSecretBackend(secrets_.get());
        testsupport::SetSecrets(secrets_.get());
        startup::ResetGlobals();
        // Must come after the reset, which starts the program-wide values afresh.
        startup::G().LanguageStrings = texts_;
        // No test sees the machine's office program.
        startup::G().OfficeInstallProgram = home_->path() + QStringLiteral("/usr/lib/libreoffice/program/soffice");
        scripted_ = std::make_unique<ui::ScriptedUi>();
        scripted_->setFailureHandler([](const QString& message) { ADD_FAILURE() << qPrintable(message); });
        ui::SetBackend(scripted_.get());
        testsupport::SetUi(scripted_.get());
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        // Read while the scripted ui still exists; it is destroyed a few lines below.
        for (const QString& missing : scripted_->pending())
            ADD_FAILURE() << "Expected but not shown: " << qPrintable(missing);
        // Each backend is unregistered before its object is destroyed, so that no pointer to a
        // dead object stays behind.
        ui::SetBackend(nullptr);
        testsupport::SetUi(nullptr);
        scripted_.reset();
        shell::SetSecretBackend(nullptr);
        testsupport::SetSecrets(nullptr);
        secrets_.reset();
        home_.reset();
    }

private:
    std::array<QString, startup::LastTextNumber + 1> texts_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<ui::ScriptedUi> scripted_;
    std::unique_ptr<shell::InMemorySecrets> secrets_;
};

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the QApplication is built, so this has to be set
    // earlier. It lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    startup::SetUpApplication();

    // The folder of the executable is known only once the application object exists.
    const QString languageFile = QCoreApplication::applicationDirPath() + QStringLiteral("/TRResFR.dll");
    if (startup::ReadLanguageFile(languageFile) != startup::LanguageFileRead::Loaded) {
        std::fprintf(stderr, "Cannot read the language file %s\n", qPrintable(languageFile));
        return 1;
    }
    // The listener list takes ownership of the object. It receives a copy of the texts just
    // loaded, before any test resets them.
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestSetup(startup::G().LanguageStrings));
    return RUN_ALL_TESTS();
}
