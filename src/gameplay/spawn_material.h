/*
 * A component that pairs six renderers with six materials by name suffix: meshRenderer3x2 gets
 * tile3x2.
 */
#pragma once
#include <memory>
#include <vector>

#include "data/tile_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class Material;
class Renderer;
}  // namespace Engine

// Shows all six materials of the equipped tile skin on six renderers.
class SpawnMaterial : public Engine::Component {
public:
    // Points at TileData's own list, set in Awake and not owned here; null until then.
    std::vector<TileInfo>* tileInfos = nullptr;
    Engine::Ref<Engine::Renderer> meshRendererx1, meshRenderer3x1;
    Engine::Ref<Engine::Renderer> meshRendererx2, meshRenderer3x2;
    Engine::Ref<Engine::Renderer> meshRendererx3, meshRenderer3x3;

private:
    // The id Awake used for its lookup.
    int currentTile = 0;

public:
    std::shared_ptr<Engine::Material> tilex1, tilex2, tilex3;
    std::shared_ptr<Engine::Material> tile3x1, tile3x2, tile3x3;

protected:
    void Awake() override;
    void Start() override;
};
