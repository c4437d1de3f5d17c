/*
 * Checks how a device model name is turned into a tier from 0 to 3 by way of a JSON list. Creating
 * a DeviceChecker reads the named list into a table shared by all checkers, and CheckDevice then
 * logs the tier of the current model before it runs the loading routine handed to it. The tests
 * set the model through an override and read the tier back from the log. Broken, missing and
 * partly valid lists are written to a temporary folder that takes the place of the resource roots.
 */
#include "data/device_checker.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/catalog_fixture.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/sdk/device_model.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "support/world_fixture.h"

namespace {

// Stands in for real loading work. It sets started at once and finished one frame later, so a test
// can tell a routine that has begun from one that has run to its end.
Engine::Routine Loading(bool& started, bool& finished) {
    started = true;
    co_await Engine::NextFrame{};
    finished = true;
}

class DeviceCheckerTest : public WorldTest {
protected:
    // The tier CheckDevice logs for model, through a fresh routine of checker.
    int TierOf(DeviceChecker& checker, const std::string& model) {
        // The override has to be in place before CheckDevice starts, since the tier is logged
        // during StartCoroutine, without a frame passing. The prefix "DeviceType: " is 12
        // characters long, so substr(12) of "DeviceType: 3" leaves "3".
        Engine::DeviceModel::SetOverride(model);
        Engine::LogCapture log;
        bool started = false, finished = false;
        checker.StartCoroutine(checker.CheckDevice(Loading(started, finished)));
        for (const auto& line : log.Lines())
            if (line.text.starts_with("DeviceType: ")) return std::stoi(line.text.substr(12));
        ADD_FAILURE() << "no DeviceType line";
        // No tier in these tests is -1, so the caller's comparison fails as well.
        return -1;
    }
    // The list is read while the component is being created, so roots and log captures must be set
    // up before this call.
    DeviceChecker& Checker(const std::string& file = "devices") {
        return Engine::SceneObject::Create("DeviceChecker").AddComponent<DeviceChecker>(file);
    }
    Engine::Testing::TempDir dir{"devices"};
};

// The match is on the exact string: a change of case or one trailing space makes a listed model
// unknown, and unknown models get 0.
TEST_F(DeviceCheckerTest, ShippedListGivesTiersByExactModelName) {
    DeviceChecker& checker = Checker();
    EXPECT_EQ(TierOf(checker, "SM-S918B"), 3);
    EXPECT_EQ(TierOf(checker, "Pixel 6a"), 2);
    EXPECT_EQ(TierOf(checker, "SM-A515F"), 1);
    EXPECT_EQ(TierOf(checker, "SM-A105F"), 0);
    EXPECT_EQ(TierOf(checker, "sm-s918b"), 0);  // case counts
    EXPECT_EQ(TierOf(checker, "SM-S918B "), 0);
    EXPECT_EQ(TierOf(checker, "Unknown Phone 3000"), 0);
}

TEST_F(DeviceCheckerTest, ShippedListIsWellFormed) {
    const auto list = Engine::Resources::LoadJson("devices");
    ASSERT_TRUE(list.has_value());
    const auto& devices = list->at("devices");
    ASSERT_GE(devices.size(), 20u);
    std::set<std::string> models;
    for (const auto& d : devices) {
        // The types are asserted before the values are converted, because get throws on a
        // mismatched type. Streaming d prints the entry at fault.
        ASSERT_TRUE(d.at("name").is_string() && d.at("model").is_string() && d.at("value").is_number_integer()) << d;
        // insert returns false in second when the model is already in the set, which is how a
        // duplicate is found.
        EXPECT_TRUE(models.insert(d.at("model").get<std::string>()).second) << "listed twice: " << d.at("model");
        EXPECT_GE(d.at("value").get<int>(), 0);
        EXPECT_LE(d.at("value").get<int>(), 3);
    }
}

TEST_F(DeviceCheckerTest, CheckDeviceLogsThenRunsTheLoadingToItsEnd) {
    Engine::DeviceModel::SetOverride("Pixel 7");
    DeviceChecker& checker = Checker();
    Engine::LogCapture log;
    bool started = false, finished = false;
    const auto handle = checker.StartCoroutine(checker.CheckDevice(Loading(started, finished)));
    // No frame has passed yet, so the tier line and the start of the loading both happen inside
    // StartCoroutine. The handle stays running until the inner routine is done.
    EXPECT_TRUE(log.Contains("DeviceType: 3"));
    EXPECT_TRUE(started);
    EXPECT_TRUE(handle.IsRunning());
    Frames(3);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(DeviceCheckerTest, BrokenListsGiveTierZeroWithOneLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"not JSON", "devices: SM-S918B = 3", "is not JSON"},
        {"no list", R"({"phones": []})", "has no \"devices\" list"},
        {"list is an object", R"({"devices": {"model": "SM-S918B"}})", "has no \"devices\" list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world per case keeps the objects of one case out of the next.
        Engine::World::Shutdown();
        Engine::World::Boot();
        CatalogFixture::WriteText(dir / "broken.json", c.text);
        Engine::Resources::SetRoots({dir.Path()});
        Engine::LogCapture log;
        DeviceChecker& checker = Checker("broken");
        // Counted before TierOf runs, so the one line comes from reading the list and not from
        // looking up a model.
        EXPECT_EQ(log.Count(c.logged), 1);
        EXPECT_EQ(TierOf(checker, "SM-S918B"), 0);
        EXPECT_TRUE(DeviceChecker::devices.empty());
    }
    Engine::Resources::SetRoots({dir.Path()});
    Engine::LogCapture log;
    Checker("missing");
    EXPECT_TRUE(log.Contains("DeviceChecker: no device list \"missing\"; every model has tier 0"));
}

TEST_F(DeviceCheckerTest, EntriesAreReadByKeyAndAModelKeepsItsFirstTier) {
    // The entries cover a missing value, a value of the wrong type, an element that is no object,
    // a repeated model and keys in another order. M-1 keeps 2 although 0 follows later.
    CatalogFixture::WriteText(dir / "list.json", R"({"devices": [
        {"name": "A", "model": "M-1", "value": 2, "ram": 4096},
        {"model": "M-2"},
        {"name": "C", "model": "M-3", "value": "high"},
        17,
        {"name": "A again", "model": "M-1", "value": 0},
        {"value": 3, "name": "D", "model": "M-4"}
    ], "version": 7})");
    Engine::Resources::SetRoots({dir.Path()});
    Engine::LogCapture log;
    DeviceChecker& first = Checker("list");
    EXPECT_TRUE(log.Contains("model \"M-1\" is listed again with tier 0; keeping tier 2"));
    EXPECT_EQ(TierOf(first, "M-1"), 2);
    EXPECT_EQ(TierOf(first, "M-2"), 0);
    EXPECT_EQ(TierOf(first, "M-3"), 0);
    EXPECT_EQ(TierOf(first, "M-4"), 3);

    // A second checker adds the same list to the shared table again, quietly.
    log.Clear();
    DeviceChecker& second = Checker("list");
    EXPECT_EQ(log.Count("listed again"), 1);  // only the list's own duplicate
    EXPECT_EQ(TierOf(second, "M-4"), 3);
    // The list names four distinct models, M-1 to M-4, so loading it twice still leaves four
    // entries.
    EXPECT_EQ(DeviceChecker::devices.size(), 4u);
}

TEST_F(DeviceCheckerTest, DesktopModelNameIsNeverEmpty) {
    EXPECT_FALSE(Engine::DeviceModel::Name().empty());
    Engine::DeviceModel::SetOverride("SM-G991B");
    EXPECT_EQ(Engine::DeviceModel::Name(), "SM-G991B");
    Engine::DeviceModel::ClearOverride();
    // Clearing the override must bring back the machine's own name, which is taken to differ from
    // the one used here.
    EXPECT_NE(Engine::DeviceModel::Name(), "SM-G991B");
}

}  // namespace
