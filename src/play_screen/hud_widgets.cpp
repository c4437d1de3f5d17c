/*
 * Assembles the play screen's UI out of small builders that add child objects and drawing
 * components to a parent the caller passes in. The lower builders place an object or give it one
 * image or text; buttons, backdrops, cards and titles are put together from those. Nothing is
 * remembered between calls, and most builders return a reference so that the caller can adjust the
 * result, as RoundButton does with the shapes it gets back.
 */
#include "play_screen/hud_widgets.h"

#include <string>

#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace HudWidgets {

Engine::SceneObject& Node(Engine::SceneObject& parent, std::string_view name, Engine::Vector2 anchor,
                          Engine::Vector2 position, Engine::Vector2 size) {
    Engine::SceneObject& obj = parent.CreateChild(name);
    Engine::RectTransform& rt = Engine::RectTransform::Of(obj);
    // Both anchors are the same point, so the object keeps its own size when the parent is
    // resized, and sizeDelta is that size.
    rt.SetAnchors(anchor, anchor);
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return obj;
}

Engine::SceneObject& Fill(Engine::SceneObject& parent, std::string_view name) {
    Engine::SceneObject& obj = parent.CreateChild(name);
    Engine::RectTransform::Of(obj).Stretch();
    return obj;
}

Engine::Image& Panel(Engine::SceneObject& obj, Engine::Color top, std::optional<Engine::Color> bottom,
                     float cornerRadius) {
    auto& image = obj.AddComponent<Engine::Image>();
    // A radius of 0 or less gives a plain rectangle with square corners, which Backdrop relies on
    // to cover the screen to its edges. Touch handling is left at the image's default, so purely
    // decorative panels must switch raycastTarget off themselves.
    image.shape = cornerRadius > 0.f ? Engine::ImageShape::RoundedRect : Engine::ImageShape::Rectangle;
    image.cornerRadius = cornerRadius;
    image.color = top;
    image.bottomColor = bottom;
    return image;
}

Engine::Image& Outline(Engine::SceneObject& obj, Engine::Color color, float width, float cornerRadius) {
    Engine::SceneObject& edge = obj.CreateChild("Outline");
    Engine::RectTransform::Of(edge).Stretch();
    auto& image = edge.AddComponent<Engine::Image>();
    image.shape = Engine::ImageShape::RoundedRect;
    image.cornerRadius = cornerRadius;
    image.outlineWidth = width;
    image.softness = 1.5f;
    image.color = color;
    // The outline covers the whole of obj, so it must let touches through to what it surrounds.
    image.raycastTarget = false;
    return image;
}

Engine::Image& Glow(Engine::SceneObject& parent, std::string_view name, Engine::Vector2 anchor,
                    Engine::Vector2 position, Engine::Vector2 size, Engine::Color color, bool round) {
    Engine::SceneObject& obj = Node(parent, name, anchor, position, size);
    auto& image = obj.AddComponent<Engine::Image>();
    image.shape = round ? Engine::ImageShape::Circle : Engine::ImageShape::RoundedRect;
    // Both values follow the shorter side, so a long halo gets round ends and a blur in
    // proportion. A 470 × 180 halo has a corner radius of 90 and a softness of 63.
    image.cornerRadius = std::min(size.x, size.y) * 0.5f;
    image.softness = std::min(size.x, size.y) * 0.35f;
    image.color = color;
    image.blendMode = Engine::BlendMode::Additive;
    image.raycastTarget = false;
    return image;
}

Engine::Text& Label(Engine::SceneObject& parent, std::string_view name, std::string_view text, float fontSize,
                    Engine::Color color, Engine::FontStyle style, Engine::Vector2 anchor,
                    Engine::Vector2 position, Engine::Vector2 size) {
    Engine::SceneObject& obj = Node(parent, name, anchor, position, size);
    auto& label = obj.AddComponent<Engine::Text>();
    // The text is copied, so the caller's string_view need not outlive the call.
    label.text = std::string(text);
    label.fontSize = fontSize;
    label.color = color;
    label.fontStyle = style;
    label.overflow = Engine::TextOverflow::Shrink;
    return label;
}

Engine::Image& Icon(Engine::SceneObject& parent, std::string_view name, std::string_view picture,
                    Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 size,
                    Engine::Color tint) {
    Engine::SceneObject& obj = Node(parent, name, anchor, position, size);
    auto& image = obj.AddComponent<Engine::Image>();
    image.sprite = Engine::Sprite::Load(picture);
    image.preserveAspect = true;
    image.color = tint;
    image.raycastTarget = false;
    return image;
}

namespace {

Engine::Button& MakeButton(Engine::SceneObject& obj, Engine::Image& face, std::function<void()> onClick) {
    auto& button = obj.AddComponent<Engine::Button>();
    // The button component sits on the outer node while its target graphic is the face, a child,
    // so halo and label are not the graphic it acts on.
    button.targetGraphic = Engine::Ref<Engine::Graphic>(face);
    // An empty function adds no listener, so a caller may pass none and attach its own to the
    // returned button.
    if (onClick) button.onClick.AddListener(std::move(onClick));
    return button;
}

}  // namespace

Engine::Button& PillButton(Engine::SceneObject& parent, std::string_view name, std::string_view label,
                           Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 size,
                           const ButtonLook& look, std::function<void()> onClick) {
    Engine::SceneObject& obj = Node(parent, name, anchor, position, size);
    // The halo reaches 35 units past the button on the left and right. Being shifted down by 6, it
    // shows 24 units above and 36 below.
    Glow(obj, "Halo", At::Center, {0.f, -6.f}, {size.x + 70.f, size.y + 60.f}, look.glow.WithAlpha(0.45f));
    Engine::SceneObject& faceObj = Fill(obj, "Face");
    // Half the height as corner radius turns both ends into half circles.
    Engine::Image& face = Panel(faceObj, look.top, look.bottom, size.y * 0.5f);
    // A sheen on the upper half, the way the interface art lights its buttons.
    Engine::SceneObject& sheen =
        Node(faceObj, "Sheen", At::Top, {0.f, -size.y * 0.24f}, {size.x - size.y * 0.6f, size.y * 0.3f});
    // On a 400 × 120 button the sheen is 328 × 36 with its centre 28.8 below the top edge, so it
    // spans 10.8 to 46.8 and stays in the upper half. The 0.6 heights taken off the width keep it
    // clear of the rounded ends.
    Engine::Image& sheenImage =
        Panel(sheen, Palette::White.WithAlpha(0.28f), Palette::White.WithAlpha(0.f), size.y * 0.14f);
    // The sheen lies over the face and would otherwise take the touches meant for it.
    sheenImage.raycastTarget = false;
    // Type size follows the height, about 50 units on a 120-unit button, and 20 units stay free at
    // either side.
    Engine::Text& text = Label(obj, "Label", label, size.y * 0.42f, look.label, Engine::FontStyle::Bold,
                               At::Center, {0.f, 2.f}, {size.x - 40.f, size.y});
    (void)text;
    return MakeButton(obj, face, std::move(onClick));
}

Engine::Button& RoundButton(Engine::SceneObject& parent, std::string_view name, Engine::Vector2 anchor,
                            Engine::Vector2 position, float diameter, const ButtonLook& look,
                            std::function<void()> onClick) {
    Engine::SceneObject& obj = Node(parent, name, anchor, position, {diameter, diameter});
    Glow(obj, "Halo", At::Center, {}, {diameter * 1.5f, diameter * 1.5f}, look.glow.WithAlpha(0.35f), true);
    Engine::SceneObject& faceObj = Fill(obj, "Face");
    Engine::Image& face = Panel(faceObj, look.top, look.bottom, diameter * 0.5f);
    // Panel can choose between rectangle shapes only, so the circle is set afterwards; the outline
    // needs the same change to follow the rim.
    face.shape = Engine::ImageShape::Circle;
    Outline(faceObj, look.glow.WithAlpha(0.9f), 3.f, diameter * 0.5f).shape = Engine::ImageShape::Circle;
    return MakeButton(obj, face, std::move(onClick));
}

// A full-screen panel: a dimmed backdrop that takes the touches meant for what lies beneath.
Engine::SceneObject& Backdrop(Engine::SceneObject& parent, std::string_view name, float dim) {
    Engine::SceneObject& panel = Fill(parent, name);
    Engine::Image& veil = Panel(panel, Palette::Night.WithAlpha(dim), Engine::Color::Hex(0x1a0a3a).WithAlpha(dim), 0.f);
    (void)veil;
    // Gives the panel one shared alpha, the value that UiTweens::Fade animates, so it can be faded
    // as a whole.
    panel.AddComponent<Engine::CanvasGroup>();
    return panel;
}

// The centred card of a dialog: a dark glass panel with a glowing rim.
Engine::SceneObject& Card(Engine::SceneObject& parent, Engine::Vector2 size, Engine::Color rim, float y) {
    // The glow is a sibling of the card, not its child: hiding or moving the returned card leaves
    // the glow where it is. To treat them as one, act on the parent. It extends 60 units past the
    // card on each side.
    Glow(parent, "CardGlow", At::Center, {0.f, y}, {size.x + 120.f, size.y + 120.f}, rim.WithAlpha(0.28f));
    Engine::SceneObject& card = Node(parent, "Card", At::Center, {0.f, y}, size);
    Panel(card, Palette::NavyLight.WithAlpha(0.97f), Palette::Night.WithAlpha(0.97f), 56.f);
    // The radius has to equal the panel's 56, or rim and corners would part.
    Outline(card, rim.WithAlpha(0.85f), 4.f, 56.f);
    return card;
}

Engine::Text& Title(Engine::SceneObject& parent, std::string_view text, Engine::Color color, float y, float size) {
    // y counts upwards from the parent's top edge, so a title inside the panel needs a negative
    // value: -120 puts its centre 120 units below the top.
    Engine::Text& title = Label(parent, "Title", text, size, Palette::White, Engine::FontStyle::Bold, At::Top, {0.f, y},
                        {900.f, 130.f});
    title.outlineWidth = 3.f;
    title.outlineColor = color;
    title.shadowOffset = {0.f, -6.f};
    title.shadowColor = color.WithAlpha(0.55f);
    return title;
}

// The house glyph of the home buttons.
void HomeGlyph(Engine::SceneObject& parent, Engine::Color color) {
    Label(parent, "Glyph", "\u2302", 64.f, color, Engine::FontStyle::Bold, At::Center, {0.f, 4.f}, {100.f, 100.f});
}


}  // namespace HudWidgets
