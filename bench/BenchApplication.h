// The start the estimate benchmarks share: a private home folder, the offscreen platform
// with its notes silenced, the application, and the benchmark library's options.
#pragma once

#include "startup/ApplicationSetup.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace benchsupport {

class BenchApplication {
public:
    BenchApplication(int& argc, char** argv) : prepared_(PrepareEnvironment(home_)), app_(argc, argv)
    {
        startup::SetUpApplication();
        benchmark::Initialize(&argc, argv);
        argumentsKnown_ = !benchmark::ReportUnrecognizedArguments(argc, argv);
    }

    // False when an argument was not understood (it has been reported).
    bool argumentsKnown() const { return argumentsKnown_; }
    // The private home folder, with a trailing slash.
    QString folder() const { return home_.path() + QStringLiteral("/"); }

private:
    // Before the application exists: the platform and the program's home.
    static bool PrepareEnvironment(const QTemporaryDir& home)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*.warning=false");
        qputenv("ZERADERU_HOME", home.path().toLocal8Bit());
        return true;
    }

    QTemporaryDir home_;
    bool prepared_;
    QApplication app_;
    bool argumentsKnown_ = false;
};

} // namespace benchsupport
