#pragma once
#include "data/catalog_fixture.h"
#include "data/save_data.h"
#include "platform/core/scene_object.h"
#include "platform/input/screen.h"
#include "platform/storage/prefs.h"
#include "platform/storage/temp_dir.h"
#include "support/world_fixture.h"

// Simulates starts of the app over one preference-store file: each Launch tears the world down
// (which commits and closes the store), boots a fresh one over the fixture catalogs, reopens the
// store and creates SaveData, as the intro scene does.
class LaunchTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Relaunch();
    }

    // A fresh world and store, without SaveData.
    void Relaunch(int screenWidth = 1080, int screenHeight = 1920) {
        Engine::World::Shutdown();
        Engine::World::Boot();
        folder.Use();
        Engine::Prefs::Open(prefsDir / "prefs.db");
        Engine::Screen::SetSimulatedSize(screenWidth, screenHeight);
    }

    SaveData& Launch(int screenWidth = 1080, int screenHeight = 1920) {
        Relaunch(screenWidth, screenHeight);
        return Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
    }

    CatalogFixture::Folder folder;
    Engine::Testing::TempDir prefsDir{"prefs"};
};
