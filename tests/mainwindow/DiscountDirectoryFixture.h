// Fixture of the discount commands' tests: an estimate folder, the tools ready,
// and database directory 9 (the supplier and discount bases) under the test's home.
#pragma once

#include "EstimateFilesFixture.h"

namespace mainwindowtest {

class DiscountDirectoryTest : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        folder = testsupport::Home() + "Bases/09/";
        QDir().mkpath(folder);
        startup::G().DatabaseDirectories[9] = folder;
    }

    QString folder;
};

} // namespace mainwindowtest
