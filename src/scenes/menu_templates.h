#pragma once
#include <string>

#include "platform/core/template_object.h"

namespace Engine {
class SceneObject;
}

class Song;

// The song entries of the menu's lists, as data: sizes, pictures and colours, and the wiring of
// their buttons to the entry's operations.
namespace MenuTemplates {

// One row of a list: 980 × 200 units, placed by its list in slots 220 units apart, anchored at
// the top of the list's content.
constexpr float kEntryWidth = 980.f;
constexpr float kEntryHeight = 200.f;
// The list's top entry: a larger card in the band above the first slot.
constexpr float kFeaturedHeight = 400.f;

// The recipe of a list row.
Engine::Template SongEntry();
// Builds the top entry of a list on obj (a child of the content), with caption above the title
// ("FEATURED", "HOT PICK"); centred at `y` below the content's top.
Song& BuildFeaturedEntry(Engine::SceneObject& obj, const std::string& caption, float y);

}  // namespace MenuTemplates
