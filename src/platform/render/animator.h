#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/animation_clip.h"

namespace Engine {

class Renderer;

// An animation controller with named triggers and bools driving the procedural clips the scene
// gives it. The pose (offset, scale, flash) is laid over the object's transform only while a
// frame is drawn, so game code always reads and writes the object's own values.
//
// SetTrigger(name) starts every clip under that name from its beginning. SetBool(name, true)
// starts looping clips under the name, which run until the bool turns false and then finish
// their cycle; it also restarts one-shot clips under the name, and the bool reads false again
// when they end (the way an animation state's exit clears its condition), so a gun can fire
// SetBool("Shoot", true) on every shot.
class Animator : public Component {
public:
    // Several clips may share a name; they play together.
    void AddClip(std::string_view name, const AnimationClip& clip);
    void SetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // Any clip under the name, or any clip at all.
    bool IsPlaying(std::string_view name) const;
    bool IsPlaying() const;
    // Ends every clip at once.
    void StopAll();

    // false: clips advance in game time (they pause with the time scale).
    bool useUnscaledTime = false;

    // What the clips add this frame; exposed for tests and tools.
    struct Pose {
        Vector3 offset{};  // in the object's local axes
        Vector3 scale = Vector3::One();
        Color flashColor = Color::White();
        float flashAmount = 0.f;
    };
    Pose CurrentPose() const;

    // The render pipeline lays every animator's pose over its transform before drawing and
    // takes it off afterwards.
    static void ApplyPoses();
    static void RestorePoses();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Entry {
        std::string name;
        AnimationClip clip;
        bool playing = false;
        bool stopping = false;  // looping clip finishing its cycle
        float time = 0.f;
    };
    struct BoolValue {
        std::string name;
        bool value = false;
    };

    void Start(Entry& e);
    void Advance(float dt);
    void Apply();
    void Restore();
    BoolValue& Bool(std::string_view name);

    std::vector<Entry> clips;
    std::vector<BoolValue> bools;
    int registrySlot = -1;
    // Saved while a pose is applied.
    bool applied = false;
    Vector3 savedPosition{};
    Vector3 savedScale{};
    std::vector<Renderer*> flashed;
};

}  // namespace Engine
