#pragma once
#include "platform/core/template_object.h"

namespace Engine {
class SceneObject;
}

class ShopControll;

// The shop tab's layout: the guns / tiles switch, the stage with the focused item and the step
// buttons, the two scroll views of item cards, and the new-item panel.
namespace ShopLayout {

// The item cards, in canvas units; the grid places them this far apart.
constexpr float kCardWidth = 310.f;
constexpr float kCardHeight = 262.f;

Engine::Template GunCard();
Engine::Template TileCard();

// Builds the shop into shopPanel (the menu's shop tab, between the header and the tab bar) and
// the new-item panel into overlay (a parent that covers the whole menu, drawn above it).
ShopControll& BuildShop(Engine::SceneObject& shopPanel, Engine::SceneObject& overlay);

}  // namespace ShopLayout
