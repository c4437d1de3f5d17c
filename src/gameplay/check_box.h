#pragma once
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/physics/collider.h"

class GameController;
class GameManager;

// The trigger volume at the hit line. Every tile, marker and coin that enters it is sorted by
// the layer sets below (each matching test runs) and judged by its sideways distance from the
// cross-hair: within a third of the gun's range perfect, two thirds great, the range good,
// beyond it a miss.
class CheckBox : public Engine::Component {
public:
    Engine::Ref<GameController> gameController;
    // Layer sets (scene).
    Engine::LayerMask note = 0;
    Engine::LayerMask end = 0;
    Engine::LayerMask realEnd = 0;
    Engine::LayerMask next = 0;
    Engine::LayerMask coin = 0;
    // The cross-hair, which follows the aim (scene).
    Engine::Ref<Engine::SceneObject> crossHair;
    // The equipped gun's range; the gun sets it when the scene starts.
    float gunRange = 0.f;

private:
    Engine::Ref<GameManager> gameManager;

public:
    // The judgement of a tile d world units beside the cross-hair: 0 perfect, 1 great, 2 good,
    // -1 a miss.
    static int Judge(float d, float range);

protected:
    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void CheckShoot(Engine::Transform& tile);
    void CheckCoin(Engine::Transform& coinTransform);
    float CrossHairX() const;
};
