#include "menus/banner_room.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/tween/ease.h"
#include "platform/ui/rect_transform.h"

using GameCommon::GameAdvertisment::BannerPosition;
using GameCommon::GameAdvertisment::CorvoAdvertisement;

void BannerRoom::Add(Engine::RectTransform& rect) {
    held.push_back({Engine::Ref<Engine::RectTransform>(rect), rect.anchoredPosition});
    Apply();
}

float BannerRoom::Target() const {
    const float covered = CorvoAdvertisement::BannerCoveredHeight(edge);
    return covered > 0.f ? covered + kGap : 0.f;
}

void BannerRoom::OnEnable() {
    // A screen that opens under a banner already showing starts in its place.
    room = from = to = Target();
    t = 1.f;
    Apply();
}

void BannerRoom::Update() {
    const float target = Target();
    if (target != to) {
        from = room;
        to = target;
        t = 0.f;
    }
    if (t >= 1.f) {
        // A window resized under a banner moves the line the content shrinks towards.
        if (room > 0.f && !held.empty())
            if (Engine::RectTransform* rt = held.front().rect.Get(); rt && rt->parentRect())
                if (rt->parentRect()->rect().size() != laidOutFor) Apply();
        return;
    }
    // Unscaled: the menu moves the same whatever the game's time scale.
    t = std::min(1.f, t + Engine::Time::unscaledDeltaTime() / kSlideSeconds);
    room = from + (to - from) * Engine::Evaluate(Engine::Ease::OutCubic, t);
    Apply();
}

void BannerRoom::Apply() {
    const bool top = edge == BannerPosition::TopCenter;
    for (Held& h : held) {
        Engine::RectTransform* rt = h.rect.Get();
        Engine::RectTransform* parent = rt ? rt->parentRect() : nullptr;
        if (!parent) continue;
        // In the parent's units around its pivot: where the pivot sits without a banner, and the
        // point the content shrinks towards.
        const Engine::Rect area = parent->rect();
        laidOutFor = area.size();
        const float span = area.height - fixedLine;
        scale = span > 1.f ? std::clamp((span - room) / span, 0.5f, 1.f) : 1.f;
        const Engine::Vector2 pivot = rt->localPosition() - (rt->anchoredPosition - h.position);
        const Engine::Vector2 fixed{area.x + area.width * 0.5f,
                                    top ? area.y + fixedLine : area.y + area.height - fixedLine};
        const Engine::Vector2 placed = fixed + (pivot - fixed) * scale;
        rt->anchoredPosition = h.position + (placed - pivot);
        rt->transform().localScale = {scale, scale, 1.f};
    }
}
