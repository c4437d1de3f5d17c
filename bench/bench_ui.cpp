// Frame cost of the UI drawn by the software renderer at 540 x 960, as headless runs and slow
// devices draw it: a song list in a scroll view (10 entries, each a picture and 3 labels) that
// keeps scrolling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"

using namespace Engine;

namespace {

// Entry i of the list loads kCovers[i], so the array needs at least as many names as BuildList
// makes entries, which is ten.
const char* kCovers[] = {"covers/midnight_arcade", "covers/afterglow_avenue", "covers/starlit_causeway",
                         "covers/pixel_monsoon",   "covers/quicksilver_line", "covers/glass_orchard",
                         "covers/ember_heights",   "covers/paper_lanterns",   "covers/iron_meridian",
                         "covers/slow_tide"};

// The anchor {0, 1} is the parent's top left corner, so a negative y moves the label down. The box
// is 1.3 times the font size high: size 44 gives 57.2 units. The reference is returned so that a
// caller can go on styling the text, as the bold title does.
Text& Label(SceneObject& parent, const std::string& s, float x, float y, float size) {
    auto& o = parent.CreateChild("Label");
    RectTransform::Of(o).Place({0, 1}, {x, y}, {560, size * 1.3f});
    auto& t = o.AddComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.alignment = TextAnchor::MiddleLeft;
    return t;
}

// A full-screen list: background, viewport with a mask, 10 entries of 200 units.
ScrollView& BuildList() {
    auto& root = SceneObject::Create("Canvas");
    root.AddComponent<Canvas>();
    auto& bg = root.CreateChild("Background");
    RectTransform::Of(bg).Stretch();
    auto& bgi = bg.AddComponent<Image>();
    bgi.color = Color::Hex(0x070b24);
    bgi.bottomColor = Color::Hex(0x1c0c44);

    auto& view = root.CreateChild("Viewport");
    RectTransform::Of(view).Stretch(40, 120, 40, 200);
    view.AddComponent<Image>().color = Color::Clear();
    view.AddComponent<RectMask>();
    auto& scroll = view.AddComponent<ScrollView>();
    // Without inertia the list has no motion of its own, so the scroll position is the one the
    // benchmark sets each frame.
    scroll.inertia = false;
    auto& content = view.CreateChild("Content");
    auto& crt = RectTransform::Of(content);
    // Both anchors lie on the top edge and span the full width, so the content is as wide as the
    // viewport (a width delta of 0) and hangs down from its top. Its height of 2000 is 10 entries
    // times 200; change it together with the loop below.
    crt.anchorMin = {0, 1};
    crt.anchorMax = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.sizeDelta = {0, 2000};
    scroll.content = crt;
    for (int i = 0; i < 10; ++i) {
        auto& e = content.CreateChild("Entry");
        // Entries are 200 units apart but 190 high, which leaves a gap of 10. Entry 3, for
        // example, sits at y = -600.
        RectTransform::Of(e).Place({0, 1}, {0, -200.f * static_cast<float>(i)}, {1000, 190});
        auto& card = e.AddComponent<Image>();
        card.shape = ImageShape::RoundedRect;
        card.color = Color::Hex(0x1e2766);
        auto& pic = e.CreateChild("Cover");
        RectTransform::Of(pic).Place({0, 0.5f}, {16, 0}, {160, 160});
        pic.AddComponent<Image>().sprite = Sprite::Load(kCovers[i]);
        Label(e, "Song number " + std::to_string(i + 1), 200, -20, 44).fontStyle = FontStyle::Bold;
        Label(e, "Artist " + std::to_string(i + 1), 200, -80, 30);
        // The scores differ from entry to entry and stay positive: the last is 40000 - 9 * 3123 =
        // 11893.
        Label(e, "BEST  " + std::to_string(40000 - i * 3123), 200, -130, 28);
    }
    return scroll;
}

// Takes its own copy, because nth_element reorders the values. With an even count it returns the
// upper of the two middle values: {1, 2, 3, 4} gives index 2, so 3.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// build makes the scene once and its result goes to perFrame before each timed frame. It is kept
// by value, so build should return a pointer or another cheap handle.
template <class Build, class PerFrame>
void RunFrames(benchmark::State& state, Build build, PerFrame perFrame) {
    Log::SetLevel(LogLevel::Off);
    World::Boot();
    if (!Display::Open({DisplayMode::Headless, 540, 960})) {
        state.SkipWithError("no display");
        // The world is already up at this point, so the early exit has to shut it down as the
        // normal end does.
        World::Shutdown();
        return;
    }
    auto ctx = build();
    // Warm the caches (pictures, rendered labels, shape textures) as a running game has them.
    for (int i = 0; i < 5; ++i) World::Step(1.0 / 60.0);
    std::vector<double> frames;
    int frame = 0;
    for (auto _ : state) {
        // Runs before t0, so its cost is missing from median_ms but is part of the time the
        // benchmark library reports itself.
        perFrame(ctx, frame++);
        const auto t0 = std::chrono::steady_clock::now();
        World::Step(1.0 / 60.0);
        Display::Present();
        // The duration is computed before push_back runs, so growing the vector does not count
        // towards the frame.
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["median_ms"] = Median(frames);
    Display::Close();
    World::Shutdown();
}

// The content moves every frame, so the list is laid out, culled and drawn anew each time.
void BM_ScrollingSongList(benchmark::State& state) {
    // Returns the address: a plain reference would decay in RunFrames and copy the component.
    RunFrames(
        state, [] { return &BuildList(); },
        [](ScrollView* scroll, int frame) {
            // A triangle wave over 240 frames: frame 0 gives 1, frame 60 gives 0.5, frame 120
            // gives 0 and frame 180 gives 0.5 again. Frame 239 ends near 0.99, so the wrap back to
            // 1 makes no jump.
            const float t = static_cast<float>(frame % 240) / 240.f;
            scroll->SetVerticalNormalizedPosition(1.f - (t < 0.5f ? t * 2 : 2 - t * 2));
        });
}
BENCHMARK(BM_ScrollingSongList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
