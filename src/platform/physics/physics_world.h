#pragma once

namespace Engine {

class Collider;

// The physics step: finds colliders that entered triggers since the last step and calls
// OnTriggerEnter on both objects' components.
class PhysicsWorld {
public:
    static void Step();
    static int ColliderCount();
    static void Clear();

private:
    friend class Collider;
    static void Add(Collider* c);
    static void Remove(Collider* c);
};

}  // namespace Engine
