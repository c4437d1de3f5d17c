#pragma once
#include <string>

#include "platform/core/component.h"

// What the menu bot is asked to do: start one song from the song list.
struct MenuBotSettings {
    bool enabled = false;
    int songId = 0;

    static MenuBotSettings& Current();
};

// `--autoplay` from the menu: the bot finds the asked-for song on the all-songs list, scrolling
// the list with a finger until the entry is on screen, and taps its play button, touching the
// screen as a player would. It plays once a run; the round's own bot takes over in the play scene.
class MenuBot : public Engine::Component {
public:
    // Seconds between seeing the entry and tapping it.
    float reaction = 0.4f;

    // Gives the menu scene a bot while the settings ask for one; call after each frame.
    static void EnsureInMenu();
    // The song cannot be started (it does not exist or is locked); why, for the run's end.
    static bool Failed();
    static const std::string& FailureText();

protected:
    void LateUpdate() override;

private:
    void Fail(std::string why);

    float seenFor = 0.f;
    float cooldown = 0.f;
    int scrolls = 0;
};
