#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

// The labels of the last drawn frame whose text runs outside their own rectangle, or outside the
// button or switch that holds them (when the label's rectangle lies on it; a badge hung over a
// button's corner is checked against its own rectangle only), or outside the panel it sits on (the
// nearest picture above it in the tree that holds the label's centre), each as "path: why".
// Rectangles in draw pixels (y down).
inline std::vector<std::string> TextsOutOfBounds(float tolerance = 1.5f) {
    using namespace Engine;
    std::vector<Text*> texts;
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::PersistentScene()})
        for (const auto& root : scene->roots()) {
            if (!root->IsAlive() || !root->activeInHierarchy()) continue;
            std::vector<Text*> found;
            root->GetComponentsInChildren<Text>(found);
            texts.insert(texts.end(), found.begin(), found.end());
        }
    int64_t last = -1;
    for (Text* t : texts) last = std::max(last, t->DrawnFrame());
    const auto path = [](const SceneObject& obj) {
        std::string p = obj.name;
        for (const SceneObject* o = obj.parent(); o; o = o->parent()) p = o->name + "/" + p;
        return p;
    };
    const auto inside = [tolerance](const RectF& in, const RectF& out) {
        return in.x >= out.x - tolerance && in.y >= out.y - tolerance && in.x + in.w <= out.x + out.w + tolerance &&
               in.y + in.h <= out.y + out.h + tolerance;
    };
    const auto describe = [](const RectF& r) {
        return "(" + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
               std::to_string(static_cast<int>(r.w)) + "x" + std::to_string(static_cast<int>(r.h)) + ")";
    };
    std::vector<std::string> bad;
    for (Text* t : texts) {
        if (t->DrawnFrame() != last || last < 0) continue;
        const RectF box = t->DrawnBox(), drawn = t->DrawnText();
        if (!inside(drawn, box)) {
            bad.push_back(path(t->gameObject()) + " \"" + t->text + "\": text " + describe(drawn) + " outside its box " +
                          describe(box));
            continue;
        }
        // The rectangle of the control holding it, in the same draw pixels.
        const Rect own = RectTransform::Of(t->gameObject()).GetScreenRect();
        const float screenHeight = box.y + own.y + own.height;
        // And inside the panel it sits on: the nearest picture under it that holds its centre.
        const float cx = box.x + box.w * 0.5f, cy = box.y + box.h * 0.5f;
        for (SceneObject* o = t->gameObject().parent(); o; o = o->parent()) {
            if (!o->GetComponent<Image>()) continue;
            const Rect r = RectTransform::Of(*o).GetScreenRect();
            const RectF panel{r.x, screenHeight - r.y - r.height, r.width, r.height};
            if (cx < panel.x || cx > panel.x + panel.w || cy < panel.y || cy > panel.y + panel.h) continue;
            if (!inside(drawn, panel))
                bad.push_back(path(t->gameObject()) + " \"" + t->text + "\": text " + describe(drawn) +
                              " outside the panel under it " + path(*o) + " " + describe(panel));
            break;
        }
        for (SceneObject* o = t->gameObject().parent(); o; o = o->parent()) {
            if (!o->GetComponent<Button>() && !o->GetComponent<Toggle>()) continue;
            const Rect r = RectTransform::Of(*o).GetScreenRect();
            const RectF control{r.x, screenHeight - r.y - r.height, r.width, r.height};
            // A badge the layout hangs over a button's corner answers for itself only.
            if (!inside(box, control)) break;
            if (!inside(drawn, control))
                bad.push_back(path(t->gameObject()) + " \"" + t->text + "\": text " + describe(drawn) +
                              " outside its control " + describe(control));
            break;
        }
    }
    return bad;
}
