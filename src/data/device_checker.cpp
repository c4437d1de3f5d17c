/*
 * Reads a JSON list of phone models into a map shared by all checkers and looks up the running
 * device in it. Awake fills the map, so it must come before CheckDevice; until then a lookup gives
 * tier 0. A broken list is logged and leaves the map as it was, and the game goes on.
 */
#include "data/device_checker.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/sdk/device_model.h"
#include "platform/storage/resources.h"

namespace {

[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { DeviceChecker::devices.clear(); });

// A key that is missing or of another kind leaves the field at its empty or zero value.
template <class T>
T FieldOr(const nlohmann::json& entry, const char* key, T fallback) {
    const auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    // Anything but a string is read as an integer, so a tier written as 2.0 or "2" gives the
    // fallback.
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) return it->get<std::string>();
    } else {
        if (it->is_number_integer()) return it->get<T>();
    }
    return fallback;
}

}  // namespace

DeviceChecker::DeviceChecker(std::string file) : jsonFile(std::move(file)) {}

void DeviceChecker::Awake() {
    ReadList();
}

void DeviceChecker::ReadList() {
    const auto text = Engine::Resources::LoadText(jsonFile, {".json"});
    if (!text) {
        Engine::Log::Error("DeviceChecker: no device list \"" + jsonFile + "\"; every model has tier 0");
        return;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {  // a number too large for any type too
        Engine::Log::Error("DeviceChecker: the device list \"" + jsonFile + "\" is not JSON (" + e.what() +
                           "); every model has tier 0");
        return;
    }
    const auto list = doc.is_object() ? doc.find("devices") : doc.end();
    // The kind of the root is tested first, so the iterator is looked at only when the root is an
    // object.
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        Engine::Log::Error("DeviceChecker: the device list \"" + jsonFile +
                           "\" has no \"devices\" list; every model has tier 0");
        return;
    }
    for (const auto& entry : *list) {
        // One malformed entry is skipped without losing the others.
        if (!entry.is_object()) continue;
        const std::string model = FieldOr<std::string>(entry, "model", "");
        const int value = FieldOr<int>(entry, "value", 0);
        // emplace never overwrites: a model listed with 2 and then 1 stays at 2 and is logged. A
        // second checker reading the same list adds nothing and warns of no new conflict.
        const auto [it, added] = devices.emplace(model, value);
        if (!added && it->second != value)
            Engine::Log::Warningf("DeviceChecker: model \"{}\" is listed again with tier {}; keeping tier {}", model,
                                  value, it->second);
    }
}

int DeviceChecker::DeviceType(const std::string& model) const {
    const auto it = devices.find(model);
    return it == devices.end() ? 0 : it->second;
}

Engine::Routine DeviceChecker::CheckDevice(Engine::Routine load) {
    const int tier = DeviceType(Engine::DeviceModel::Name());
    Engine::Log::Info("DeviceType: " + std::to_string(tier));
    co_await std::move(load);
}
