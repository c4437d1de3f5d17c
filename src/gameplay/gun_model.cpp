/*
 * Templates for gun models are made on first request and kept in a map, so a later request with
 * the same id and model name gets the same template. The template holds a build function that adds
 * one box per part and the "Shoot" clips to the root it is given. The reset list empties the map,
 * which ends the life of every template handed out before.
 */
#include "gameplay/gun_model.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/render/animator.h"
#include "platform/render/box_renderer.h"
#include "platform/render/materials.h"

namespace {

// Keyed by id and model name: a reloaded catalog gives new records, not new guns.
using Key = std::pair<int, std::string>;
std::map<Key, std::unique_ptr<Engine::Template>>& Cache() {
    static std::map<Key, std::unique_ptr<Engine::Template>> cache;
    return cache;
}
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { Cache().clear(); });

void BuildModel(const GunModel& model, Engine::SceneObject& root) {
    for (size_t i = 0; i < model.parts.size(); ++i) {
        const GunModelPart& part = model.parts[i];
        Engine::SceneObject& solid = root.CreateChild(model.name + "/" + std::to_string(i));
        solid.transform().localPosition = part.pos;
        solid.transform().localRotation = Engine::Quaternion::Euler(part.rot.x, part.rot.y, part.rot.z);
        if (part.shape != "box")
            Engine::Log::Warningf("Gun model '{}' part {} has shape '{}'; it is drawn as a box", model.name,
                                  i, part.shape);
        auto& box = solid.AddComponent<Engine::BoxRenderer>();
        box.size = part.size;
        box.material = Engine::Materials::Get(part.material);
        // Layers count up from 5, so a part on layer 2 gets order 7.
        box.sortingOrder = 5 + part.layer;
    }
    auto& animator = root.AddComponent<Engine::Animator>();
    // Both clips go under "Shoot", the name Gun::OnShoot sets on the animator.
    animator.AddClip("Shoot", Engine::AnimationClip::Recoil({0.f, 0.f, -0.06f}, 0.12f));
    animator.AddClip("Shoot", Engine::AnimationClip::Flash(Engine::Color::White(), 0.1f, 0.3f));
}

}  // namespace

const Engine::Template& GunModelTemplate(const GunInfo& gun) {
    // Looking up a new key inserts an empty slot, which is filled below through this reference.
    auto& slot = Cache()[Key{gun.id, gun.gunModel.name}];
    if (!slot) {
        // The build function captures this copy, so it does not depend on a catalog record that a
        // reload may replace. Changed parts under the same id and name are not picked up until the
        // cache is cleared.
        const GunModel model = gun.gunModel;
        slot = std::make_unique<Engine::Template>(
            Engine::Template{model.name.empty() ? gun.gunName : model.name,
                             [model](Engine::SceneObject& root) { BuildModel(model, root); }, true});
    }
    return *slot;
}
