/*
 * Checks how named resources are looked up under an ordered list of root folders and what gets
 * logged when a lookup fails. The fixture points the shared root list at two folders inside a
 * temporary one and puts the default roots back afterwards, so each test writes real files and
 * then asks for them by name. LogCapture objects are created before the calls they watch, because
 * the number and level of the log lines are part of the expected result.
 */
#include "platform/storage/resources.h"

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

// Parent folders are made first because an output stream does not create them. Binary mode keeps
// line endings as given, and the temporary stream closes at the end of the statement, so the file
// is complete before the next line reads it.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Resources::SetRoots({first, second}); }
    void TearDown() override { Resources::UseDefaultRoots(); }

    // Declared before the two roots because members are initialised in declaration order and both
    // paths are built from it.
    TempDir dir{"resources"};
    fs::path first = dir / "generated";
    fs::path second = dir / "assets";
};

TEST_F(ResourcesTest, FindsInRootOrderThenExtensionOrder) {
    Write(first / "SongData.json", "{}");
    Write(second / "SongData.json", "{}");
    Write(second / "GunData.json", "{}");
    Write(second / "songs/neon_drive.ogg", "o");
    Write(first / "songs/neon_drive.wav", "w");
    Write(second / "songs/neon_drive.flac", "f");
    Write(first / "Plain", "p");
    // A folder whose name fits the search exactly; the lookup below must pass over it.
    fs::create_directories(first / "Folder.json");

    EXPECT_EQ(Resources::Find("SongData", {".json"}), first / "SongData.json");
    EXPECT_EQ(Resources::Find("GunData", {".json"}), second / "GunData.json");
    // An extension given without its dot finds the same file.
    EXPECT_EQ(Resources::Find("GunData", {"json"}), second / "GunData.json");
    // Each root is searched for every extension before the next root.
    EXPECT_EQ(Resources::Find("songs/neon_drive", {".ogg", ".wav"}), first / "songs/neon_drive.wav");
    // Both files are in the second root, so the order of the extensions decides.
    EXPECT_EQ(Resources::Find("songs/neon_drive", {".flac", ".ogg"}), second / "songs/neon_drive.flac");
    EXPECT_EQ(Resources::Find("Plain", {}), first / "Plain");
    EXPECT_EQ(Resources::Find("Plain", {".txt", ""}), first / "Plain");
    EXPECT_EQ(Resources::Find("Folder", {".json"}), std::nullopt);
    EXPECT_EQ(Resources::Find("TileData", {".json"}), std::nullopt);
}

TEST_F(ResourcesTest, DefaultRootsPutTheEnvironmentFirst) {
    EnvGuard env{"TAMBORO_ASSET_DIR"};
    EnvGuard::Set("TAMBORO_ASSET_DIR", nullptr);
    const std::vector<fs::path> builtIn = {TB_GENERATED_DIR, TB_ASSET_DIR};
    EXPECT_EQ(Resources::DefaultRoots(), builtIn);

    EnvGuard::Set("TAMBORO_ASSET_DIR", (dir / "mine").c_str());
    Write(dir / "mine/SongData.json", R"({"songs": []})");
    EXPECT_EQ(Resources::DefaultRoots().front(), dir / "mine");
    EXPECT_EQ(Resources::DefaultRoots().size(), 3u);
    // SetUp replaced the roots, so the new environment value has no effect on Find until this
    // reset.
    ResetList::ResetAll();  // back to the default roots, as after start-up
    EXPECT_EQ(Resources::Roots(), Resources::DefaultRoots());
    EXPECT_EQ(Resources::Find("SongData", {".json"}), dir / "mine/SongData.json");
}

TEST_F(ResourcesTest, LoadJsonParsesAndReportsMissingAndMalformedFilesOnce) {
    Write(second / "GunData.json", R"({"guns": [{"id": 0, "range": 1.5}]})");
    Write(first / "Broken.json", "{\"guns\": [1, 2,,]}");

    LogCapture log;
    const auto guns = Resources::LoadJson("GunData");
    ASSERT_TRUE(guns.has_value());
    EXPECT_EQ((*guns)["guns"][0]["range"], 1.5);
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(Resources::LoadJson("TileData"), std::nullopt);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    // The warning has to give the quoted name and both searched roots.
    for (const std::string& part : {std::string("\"TileData\""), first.string(), second.string()})
        EXPECT_TRUE(log.Contains(part)) << part << " not in: " << log.Lines()[0].text;

    // Without this, the earlier warning would be counted with the error expected next.
    log.Clear();
    EXPECT_EQ(Resources::LoadJson("Broken"), std::nullopt);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains((first / "Broken.json").string()));
    EXPECT_TRUE(log.Contains("parse error")) << log.Lines()[0].text;
}

TEST_F(ResourcesTest, LoadTextReturnsTheBytesAsTheyAre) {
    const std::string bytes("line 1\r\nline 2\0tail", 19);
    Write(second / "devices.txt", bytes);
    EXPECT_EQ(Resources::LoadText("devices"), bytes);
    EXPECT_EQ(Resources::LoadText("devices", {".csv", ".txt"}), bytes);
    LogCapture log;
    EXPECT_EQ(Resources::LoadText("devices", {".csv"}), std::nullopt);
    EXPECT_EQ(log.Count("\"devices\""), 1);
}

TEST_F(ResourcesTest, NamesThatCouldLeaveTheRootsAreRefused) {
    // Files the refused names would reach if they were followed.
    Write(dir / "secret.json", R"({"secret": true})");
    // The folder "sub" has to exist for "sub/../../secret" to resolve to the secret file above the
    // root.
    Write(first / "sub/x.json", "{}");
    Write(dir / "etc/passwd.json", "{}");
    struct Case {
        std::string name;
        bool safe;
    } const cases[] = {
        {"../secret", false},
        {"sub/../../secret", false},
        {"sub/..", false},
        {"..", false},
        {(dir / "secret").string(), false},
        {"/etc/passwd", false},
        {"", false},
        {std::string("a\0b", 3), false},
        {"sub/x", true},
        {"..hidden", true},
        {"a..b/c", true},
        {"./sub/x", true},
    };
    // A ".." that stands as a whole path part is refused, even in "sub/..", which only leads back
    // to the root; dots inside a longer part, as in "..hidden", are allowed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resources::IsSafeName(c.name), c.safe);
        // Accepted names stop here, since some of them have no file and would log a missing file
        // instead of a refusal.
        if (c.safe) continue;
        LogCapture log;
        EXPECT_EQ(Resources::Find(c.name, {".json"}), std::nullopt);
        EXPECT_EQ(Resources::LoadJson(c.name), std::nullopt);
        EXPECT_EQ(Resources::LoadText(c.name, {".json"}), std::nullopt);
        // One refusal per call, and no "missing" warning on top.
        EXPECT_EQ(log.Lines().size(), 3u);
        for (const auto& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Error) << line.text;
        EXPECT_EQ(log.Count("refused"), 3);
    }
    EXPECT_TRUE(Resources::LoadJson("./sub/x").has_value());
}

}  // namespace
}  // namespace Engine
