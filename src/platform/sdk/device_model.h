#pragma once
#include <string>

namespace Engine {

// The model name of the running device, exactly as the platform reports it. On a desktop this
// is the machine's product name from the firmware tables, or "Desktop" when there is none.
class DeviceModel {
public:
    static std::string Name();
    // Reports this name instead of the real one (tests, and trying the tiers on a desktop).
    static void SetOverride(std::string model);
    static void ClearOverride();
};

}  // namespace Engine
