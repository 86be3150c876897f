// A script standing in for the office program: it writes down the files it is started
// on, and the settings file that names it; a fixture whose spreadsheet program it is.
#pragma once

#include "EstimateFilesFixture.h"
#include "TestSupport.h"

#include "startup/UserSettingsFolder.h"

#include <QFile>
#include <QStringList>
#include <QTest>

#include <optional>

namespace mainwindowtest {

class OfficeProgramDouble {
public:
    // `settingsFile` names the program on two lines: `label`, then its path.
    OfficeProgramDouble(const QString& name, const QString& settingsFile, const QString& label)
        : path(testsupport::Home() + "office/" + name)
    {
        testsupport::WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.started\"\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        testsupport::WriteFile(startup::KnownUserSettingsFolder() + settingsFile,
                               (label + "\r\n" + path + "\r\n").toUtf8());
    }

    // The files the program was started on, once `count` of them are written down (5 s at most);
    // the options it was started with ("--...") are left out.
    QStringList Started(int count = 1) const
    {
        QStringList lines;
        for (int i = 0; i < 100; ++i) {
            lines = QString::fromUtf8(testsupport::ReadFile(path + ".started")).split('\n', Qt::SkipEmptyParts);
            lines.removeIf([](const QString& line) { return line.startsWith("--"); });
            if (lines.size() >= count)
                break;
            QTest::qWait(50);
        }
        return lines;
    }
    bool WasStarted() const { return QFile::exists(path + ".started"); }
    void Forget() const { QFile::remove(path + ".started"); }

    const QString path;
};

// An estimate test whose spreadsheet program is the double.
class SpreadsheetProgramTest : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        office.emplace("tableur", "TRAPPPaths.INI", "MS EXCEL");
    }

    std::optional<OfficeProgramDouble> office;
};

} // namespace mainwindowtest
