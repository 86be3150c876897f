/*
 * Checks the lookup of running programs against a real process started for the test, and that a
 * short path is the given path unchanged, even when nothing exists there.
 */
#include "TestSupport.h"

#include "startup/OutsideProcesses.h"

#include <gtest/gtest.h>

using testsupport::Home;

namespace {

TEST(OutsideProcesses, ProgramRunsWhenAProcessHasItsFileNameInAnyCaseAndFolder)
{
    testsupport::RunningProgram program(Home() + "bin/Export.exe");
    ASSERT_TRUE(program.started());
    EXPECT_TRUE(startup::IsProgramRunning("/opt/tools/EXPORT.EXE"));
    EXPECT_TRUE(startup::IsProgramRunning(Home() + "export.exe"));
    EXPECT_FALSE(startup::IsProgramRunning("Export.exe")); // no folder: no file-name part
    EXPECT_FALSE(startup::IsProgramRunning("/opt/tools/"));
    // Stopped before the same question is asked again, to show that the answer follows the live
    // processes.
    program.stop();
    EXPECT_FALSE(startup::IsProgramRunning("/opt/tools/EXPORT.EXE"));
}

TEST(OutsideProcesses, ShortPathIsThePathItself)
{
    EXPECT_EQ(startup::GetShortPath("/no/such/Long Folder Name/file.dvz"), "/no/such/Long Folder Name/file.dvz");
    EXPECT_EQ(startup::GetShortPath(Home()), Home());
}

} // namespace
