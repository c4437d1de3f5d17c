#pragma once

namespace Engine {
class SceneObject;
}
class MyMusicList;

namespace MyMusicLayout {

// The "My music" list on its own scroll view inside the menu's list area, hidden at first like
// the other lists: a header with how to bring songs in, then one row per imported song.
MyMusicList& Build(Engine::SceneObject& listArea);

}  // namespace MyMusicLayout
