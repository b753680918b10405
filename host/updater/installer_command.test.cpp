/*
 * Pins the exact argument text that msi_command and setup_command produce, since order, spacing
 * and quoting all matter to the installer reading it. The cases cover the three modes, a missing
 * system root, and program arguments with and without spaces.
 */
#include "updater/installer_command.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin::updater {
namespace {

const std::string package = R"(C:\Users\Zoé\AppData\Local\Temp\upd\TAVRIN_0.1.2_x64.msi)";

TEST(InstallerCommand, RunsMsiexecWithModeRestartAndRelaunchArguments) {
    // The second argument contains a space, so it has to be quoted, which in turn exercises the
    // doubling of quotes inside LAUNCHAPPARGS.
    const std::vector<std::string> none, args = {"--from-update", "C:\\Mes docs\\a b"};
    const struct {
        std::optional<std::string> systemroot;
        install_mode mode;
        // A reference to one of the vectors declared above, which outlive the table.
        const std::vector<std::string>& program_args;
        const char* program;
        std::string arguments;
    } cases[] = {
        {"C:\\Windows", install_mode::passive, none, "C:\\Windows\\System32\\msiexec.exe",
         "/i \"" + package + "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\""},
        {std::nullopt, install_mode::quiet, args, "msiexec.exe",
         "/i \"" + package +
             "\" /quiet /promptrestart AUTOLAUNCHAPP=True "
             "LAUNCHAPPARGS=\"--from-update \"\"C:\\Mes docs\\a b\"\"\""},
        {"D:\\W", install_mode::basic_ui, none, "D:\\W\\System32\\msiexec.exe",
         "/i \"" + package + "\" /qb+ /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\""},
    };
    for (const auto& c : cases) {
        const auto cmd = msi_command(package, c.systemroot, c.mode, {}, c.program_args);
        EXPECT_EQ(cmd.program, c.program);
        EXPECT_EQ(cmd.arguments, c.arguments);
    }
}

// The two builders place the configured arguments differently: msi_command puts them before
// LAUNCHAPPARGS, setup_command after the program's own arguments.
TEST(InstallerCommand, PutsConfiguredInstallerArgumentsBeforeTheRelaunch) {
    const std::vector<std::string> extra = {"ALLUSERS=1"}, args = {"-v"};
    EXPECT_EQ(msi_command("p.msi", "C:\\Windows", install_mode::passive, extra, args).arguments,
              "/i \"p.msi\" /passive /promptrestart AUTOLAUNCHAPP=True ALLUSERS=1 "
              "LAUNCHAPPARGS=\"-v\"");
    EXPECT_EQ(setup_command("setup.exe", install_mode::passive, extra, args).arguments,
              "/P /R /UPDATE /ARGS -v ALLUSERS=1");
}

TEST(InstallerCommand, RunsSetupProgramsWithTheirModeFlags) {
    const std::vector<std::string> none, args = {"a b", "c"};
    EXPECT_EQ(setup_command("s.exe", install_mode::passive, none, none).arguments,
              "/P /R /UPDATE /ARGS");
    // Only the argument with a space gains quotes: "a b" is quoted and c stays bare.
    EXPECT_EQ(setup_command("s.exe", install_mode::quiet, none, args).arguments,
              "/S /R /UPDATE /ARGS \"a b\" c");
    // The basic mode has no flag of its own for setup programs, and without program arguments the
    // text must end at /ARGS with no trailing space.
    const auto basic = setup_command("s.exe", install_mode::basic_ui, none, none);
    EXPECT_EQ(basic.program, "s.exe");
    EXPECT_EQ(basic.arguments, "/UPDATE /ARGS");
}

}  // namespace
}  // namespace tavrin::updater
