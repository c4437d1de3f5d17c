#pragma once
#include <string>
#include <unordered_map>

#include "platform/core/component.h"
#include "platform/core/routine.h"

// Classifies the phone by its model name into a performance tier from the device list shipped
// with the game. A model that is not listed, or any model when the list cannot be read, has tier 0.
class DeviceChecker : public Engine::Component {
public:
    // jsonFile is the resource name of the device list.
    explicit DeviceChecker(std::string jsonFile = "devices");

    std::string jsonFile;

    // Model name to tier, shared by every checker for the whole run. A model keeps the first
    // tier it was listed with.
    static inline std::unordered_map<std::string, int> devices;

    // Logs the running device's tier, then runs `load` as a routine of this component and waits
    // for its end. The caller starts the returned routine.
    Engine::Routine CheckDevice(Engine::Routine load);

protected:
    void Awake() override;

private:
    int DeviceType(const std::string& model) const;
    void ReadList();
};
