/*
 * Answers with an override name when one is set, and otherwise with the firmware's product name,
 * which is read once and kept for the run.
 */
#include "platform/sdk/device_model.h"

#include <fstream>
#include <optional>

#include "platform/core/reset_list.h"

namespace Engine {
namespace {

std::optional<std::string> overrideName;
[[maybe_unused]] const bool registered = ResetList::Add([] { overrideName.reset(); });

// Text of nothing but blanks comes back empty, which sends ReadDesktopModel to its "Desktop"
// fallback.
std::string Trim(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string ReadDesktopModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string line;
    if (in && std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty()) return line;
    }
    return "Desktop";
}

}  // namespace

std::string DeviceModel::Name() {
    // Tested before the cached name, so an override works even after the real name was read.
    if (overrideName) return *overrideName;
    // The firmware does not change while we run.
    static const std::string model = ReadDesktopModel();
    return model;
}

void DeviceModel::SetOverride(std::string model) {
    overrideName = std::move(model);
}

void DeviceModel::ClearOverride() {
    overrideName.reset();
}

}  // namespace Engine
