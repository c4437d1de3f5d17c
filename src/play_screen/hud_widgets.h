#pragma once
#include <functional>
#include <optional>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/font.h"

namespace Engine {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace Engine

// The play screen's look: the palette and the few building blocks its layouts are made of
// (rounded panels, glows, labels, pill buttons, icons), so that every panel reads as one design.
namespace HudWidgets {

namespace Palette {
constexpr Engine::Color Night = Engine::Color::Hex(0x070b24);
constexpr Engine::Color Navy = Engine::Color::Hex(0x121a4a);
constexpr Engine::Color NavyLight = Engine::Color::Hex(0x1f2a6b);
constexpr Engine::Color Cyan = Engine::Color::Hex(0x38f6ff);
constexpr Engine::Color CyanDeep = Engine::Color::Hex(0x1a7dff);
constexpr Engine::Color Magenta = Engine::Color::Hex(0xff4fd8);
constexpr Engine::Color Violet = Engine::Color::Hex(0x8a5cff);
constexpr Engine::Color Gold = Engine::Color::Hex(0xffd23f);
constexpr Engine::Color GoldDeep = Engine::Color::Hex(0xff9a1f);
constexpr Engine::Color Red = Engine::Color::Hex(0xff3b6b);
constexpr Engine::Color Soft = Engine::Color::Hex(0xb9c2ff);
constexpr Engine::Color White = Engine::Color::White();
}  // namespace Palette

// Anchor points of the parent.
namespace At {
constexpr Engine::Vector2 Center{0.5f, 0.5f};
constexpr Engine::Vector2 Top{0.5f, 1.f};
constexpr Engine::Vector2 Bottom{0.5f, 0.f};
constexpr Engine::Vector2 TopLeft{0.f, 1.f};
constexpr Engine::Vector2 TopRight{1.f, 1.f};
constexpr Engine::Vector2 BottomLeft{0.f, 0.f};
constexpr Engine::Vector2 BottomRight{1.f, 0.f};
constexpr Engine::Vector2 Left{0.f, 0.5f};
constexpr Engine::Vector2 Right{1.f, 0.5f};
}  // namespace At

// A UI object whose centre sits at `position` from an anchor point of its parent.
Engine::SceneObject& Node(Engine::SceneObject& parent, std::string_view name, Engine::Vector2 anchor,
                          Engine::Vector2 position, Engine::Vector2 size);
// A UI object filling its parent.
Engine::SceneObject& Fill(Engine::SceneObject& parent, std::string_view name);

// A rounded panel with a vertical gradient (top colour to bottom colour).
Engine::Image& Panel(Engine::SceneObject& obj, Engine::Color top,
                     std::optional<Engine::Color> bottom = std::nullopt, float cornerRadius = 36.f);
// A thin glowing outline around obj's rectangle, drawn as a child.
Engine::Image& Outline(Engine::SceneObject& obj, Engine::Color color, float width = 3.f,
                       float cornerRadius = 36.f);
// A soft additive halo: a blurred rounded shape or disc that takes no touches.
Engine::Image& Glow(Engine::SceneObject& parent, std::string_view name, Engine::Vector2 anchor,
                    Engine::Vector2 position, Engine::Vector2 size, Engine::Color color, bool round = false);
Engine::Text& Label(Engine::SceneObject& parent, std::string_view name, std::string_view text, float fontSize,
                    Engine::Color color, Engine::FontStyle style, Engine::Vector2 anchor,
                    Engine::Vector2 position, Engine::Vector2 size);
// A picture from the generated interface art ("images/ui_star", ...), tinted.
Engine::Image& Icon(Engine::SceneObject& parent, std::string_view name, std::string_view picture,
                    Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 size,
                    Engine::Color tint = Palette::White);

struct ButtonLook {
    Engine::Color top;
    Engine::Color bottom;
    Engine::Color glow;
    Engine::Color label = Palette::White;
};
namespace Looks {
constexpr ButtonLook Primary{Palette::Cyan, Palette::CyanDeep, Palette::Cyan, Palette::Night};
constexpr ButtonLook Hot{Palette::Magenta, Palette::Violet, Palette::Magenta};
constexpr ButtonLook Reward{Palette::Gold, Palette::GoldDeep, Palette::Gold, Palette::Night};
constexpr ButtonLook Quiet{Palette::NavyLight, Palette::Navy, Palette::Violet, Palette::Soft};
}  // namespace Looks

// A pill-shaped button with a label, a sheen and a halo.
Engine::Button& PillButton(Engine::SceneObject& parent, std::string_view name, std::string_view label,
                           Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 size,
                           const ButtonLook& look, std::function<void()> onClick);
// A round button; the caller adds its glyph or drawing as children.
Engine::Button& RoundButton(Engine::SceneObject& parent, std::string_view name, Engine::Vector2 anchor,
                            Engine::Vector2 position, float diameter, const ButtonLook& look,
                            std::function<void()> onClick);

// A full-screen panel: a dimmed backdrop that takes the touches meant for what lies beneath.
Engine::SceneObject& Backdrop(Engine::SceneObject& parent, std::string_view name, float dim);
// The centred card of a dialog: a dark glass panel with a glowing rim.
Engine::SceneObject& Card(Engine::SceneObject& parent, Engine::Vector2 size, Engine::Color rim, float y = 0.f);
// A panel's title: bold white with an outline and a shadow in its colour, centred at y below the
// parent's top.
Engine::Text& Title(Engine::SceneObject& parent, std::string_view text, Engine::Color color, float y,
                    float size = 92.f);
// The house glyph of the home buttons.
void HomeGlyph(Engine::SceneObject& parent, Engine::Color color);

// Calls operation on target while target lives; for button listeners.
template <class T>
std::function<void()> Bind(T& target, void (T::*operation)()) {
    Engine::Ref<T> ref(target);
    return [ref, operation] {
        if (T* t = ref.Get()) (t->*operation)();
    };
}

}  // namespace HudWidgets
