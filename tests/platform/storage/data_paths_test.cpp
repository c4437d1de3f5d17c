/*
 * Checks how the data folder is chosen and when it is created. The sources are tried in order: the
 * option set by SetOverride, TAMBORO_DATA_DIR, XDG_DATA_HOME, then HOME. Resolve only works out
 * the path, while Dir and PrefsFile also create the folder. Both the override and the environment
 * belong to the whole process, so the fixture restores them around each test.
 */
#include "platform/storage/data_paths.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/env_guard.h"
#include "platform/storage/temp_dir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using Testing::EnvGuard;
using Testing::TempDir;

class DataPathsTest : public ::testing::Test {
protected:
    // An empty path means no override, so each test starts from the environment alone.
    void SetUp() override { DataPaths::SetOverride({}); }
    void TearDown() override { DataPaths::SetOverride({}); }

    // Saves the three variables when the fixture is built, before SetUp, and restores them when it
    // is destroyed, after TearDown. A test may therefore change them freely.
    EnvGuard env{"TAMBORO_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    TempDir dir{"datapaths"};
};

TEST_F(DataPathsTest, PrecedenceOfOptionEnvironmentAndXdg) {
    const std::string option = (dir / "option").string();
    const std::string tamboro = (dir / "env").string();
    const std::string xdg = (dir / "xdg").string();
    const std::string home = (dir / "home").string();
    struct Case {
        const char* name;
        const char* option;
        const char* tamboroDir;
        const char* xdgDataHome;
        const char* home;
        fs::path expected;
    } const cases[] = {
        {"option wins", option.c_str(), tamboro.c_str(), xdg.c_str(), home.c_str(), option},
        {"then TAMBORO_DATA_DIR", nullptr, tamboro.c_str(), xdg.c_str(), home.c_str(), tamboro},
        {"then XDG_DATA_HOME", nullptr, nullptr, xdg.c_str(), home.c_str(), fs::path(xdg) / "tamboro"},
        {"then HOME", nullptr, nullptr, nullptr, home.c_str(), fs::path(home) / ".local/share/tamboro"},
        {"empty variables count as unset", nullptr, "", "", home.c_str(),
         fs::path(home) / ".local/share/tamboro"},
        {"a relative XDG_DATA_HOME is ignored", nullptr, nullptr, "rel/xdg", home.c_str(),
         fs::path(home) / ".local/share/tamboro"},
    };
    // Each round sets all four inputs, clearing those that are null, so nothing is left over from
    // the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataPaths::SetOverride(c.option ? fs::path(c.option) : fs::path());
        EnvGuard::Set("TAMBORO_DATA_DIR", c.tamboroDir);
        EnvGuard::Set("XDG_DATA_HOME", c.xdgDataHome);
        EnvGuard::Set("HOME", c.home);
        EXPECT_EQ(DataPaths::Resolve(), c.expected);
        EXPECT_EQ(DataPaths::PrefsFile(), c.expected / "prefs.sqlite");
        EXPECT_TRUE(fs::is_directory(c.expected)) << "the folder is created when asked for";
    }
}

TEST_F(DataPathsTest, ResolveDoesNotCreateAndARelativeOptionIsFixedWhenSet) {
    EnvGuard::Set("TAMBORO_DATA_DIR", (dir / "a" / "b").c_str());
    EXPECT_EQ(DataPaths::Resolve(), dir / "a" / "b");
    // Not even the parent folder may appear from Resolve; the call to Dir below is what creates
    // both levels.
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(DataPaths::Dir(), dir / "a" / "b");
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));

    const fs::path cwd = fs::current_path();
    // The option is set while the temporary folder is the working directory and checked after
    // moving back. A path made absolute only on reading would start at the old directory and fail.
    fs::current_path(dir.Path());
    DataPaths::SetOverride("rel/data");
    fs::current_path(cwd);
    EXPECT_EQ(DataPaths::Override(), dir / "rel" / "data");
}

TEST_F(DataPathsTest, AFolderThatCannotBeCreatedIsLoggedOnce) {
    // A plain file stands where a parent folder is needed, so creation fails whatever rights the
    // user has.
    std::ofstream(dir / "file") << "x";
    DataPaths::SetOverride(dir / "file" / "data");
    LogCapture log;
    EXPECT_EQ(DataPaths::Dir(), dir / "file" / "data");
    EXPECT_EQ(DataPaths::PrefsFile(), dir / "file" / "data" / "prefs.sqlite");
    // Both calls above fail to create the folder and still return their paths, but only one line
    // is logged.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains((dir / "file" / "data").string()));
}

TEST_F(DataPathsTest, ResetListClearsTheOption) {
    DataPaths::SetOverride(dir / "option");
    ResetList::ResetAll();
    EXPECT_TRUE(DataPaths::Override().empty());
}

}  // namespace
}  // namespace Engine
