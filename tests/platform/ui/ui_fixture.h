#pragma once
#include <string>

#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/input/touch_script.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/world_fixture.h"

// A world with one canvas on a simulated 1080 × 1920 screen, where canvas units and pixels agree
// (y up), and helpers to place rectangles and touch the screen.
class UiTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Engine::Screen::SetSimulatedSize(1080, 1920);
        canvasObject = &Engine::SceneObject::Create("Canvas");
        canvas = &canvasObject->AddComponent<Engine::Canvas>();
    }

    // A rectangle centred on `center` (canvas units from the lower-left corner).
    static Engine::SceneObject& Box(Engine::SceneObject& parent, const std::string& name,
                                    Engine::Vector2 center, Engine::Vector2 size) {
        auto& o = parent.CreateChild(name);
        auto& rt = Engine::RectTransform::Of(o);
        rt.Place({0, 0}, center - size * 0.5f, size);
        return o;
    }
    Engine::Image& ImageBox(Engine::SceneObject& parent, const std::string& name, Engine::Vector2 center,
                            Engine::Vector2 size) {
        return Box(parent, name, center, size).AddComponent<Engine::Image>();
    }

    // A tap lands in the next frame and lifts in the one after.
    void Tap(Engine::Vector2 p) {
        Engine::TouchScript::Tap(p);
        Frames(3);
    }
    void Drag(Engine::Vector2 from, Engine::Vector2 to, int frames) {
        Engine::TouchScript::Drag(from, to, frames);
        Frames(frames + 3);
    }

    Engine::SceneObject* canvasObject = nullptr;
    Engine::Canvas* canvas = nullptr;
};
