#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/component.h"

class MusicLibrary;

// Keeps the player's own music for the whole run (a persistent component): opens the library in
// the data folder at start, scans its music/ folder, takes the files named on the command line
// and the files dropped onto the window, and hands finished analyses to the catalog every frame.
class MyMusic : public Engine::Component {
public:
    // What --import named, taken at start.
    static void ImportAtStart(std::vector<std::filesystem::path> paths);

    MyMusic();
    ~MyMusic() override;

    MusicLibrary* Library() const { return library.get(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::unique_ptr<MusicLibrary> library;
};
