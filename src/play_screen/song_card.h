#pragma once
#include "data/song_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

// A suggested song on the win and lose panels: cover, title and one button. A bought song's
// button plays it; a song not bought yet shows its price and buys it with coins when the player
// has enough, then plays it. Starting a song from an outcome panel passes the round-transition
// hook.
class SongCard : public Engine::Component {
public:
    // Assigned by the owner before Initiate.
    SongInfo* songInfo = nullptr;

    Engine::Ref<Engine::Image> cover;
    Engine::Ref<Engine::Text> title;
    Engine::Ref<Engine::Text> buttonLabel;
    // Shown beside the price of a song not bought yet.
    Engine::Ref<Engine::SceneObject> coinIcon;

    // Shows songInfo; called after each assignment.
    void Initiate();
    // The card's button.
    void Press();
    void Play(bool btnClick);
};
