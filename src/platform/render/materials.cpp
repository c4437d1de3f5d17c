/*
 * Keeps one shared Material for each usable name, read from the "Materials" asset on first use.
 * Get, Contains and Add call Load first, which does its work once and then returns at once. All
 * state sits in the Table behind T(), and a reset swaps it for an empty one, so the next lookup
 * reads the asset again. Pointers handed out before a reset stay valid, but Get no longer returns
 * those instances.
 */
#include "platform/render/materials.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/resources.h"

namespace Engine {
namespace {

using nlohmann::json;

struct Table {
    bool loaded = false;
    std::unordered_map<std::string, std::shared_ptr<Material>> byName;
    // Names that already have their log line, either as broken in Load or as not found in Get.
    std::unordered_set<std::string> reported;
    std::shared_ptr<Material> missing;
};

Table& T() {
    static Table t;
    return t;
}

[[maybe_unused]] const bool registered = ResetList::Add([] { T() = Table{}; });

// Takes three or four numbers and clamps each to 0..1, with alpha 1 when left out: [2, 0.5, 0]
// gives 1, 0.5, 0, 1. Another length or a non-number gives nullopt.
std::optional<Color> ReadColor(const json& v) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) return std::nullopt;
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return std::nullopt;
        c[i] = Mathf::Clamp01(v[i].get<float>());
    }
    return Color{c[0], c[1], c[2], c[3]};
}

// Null and a reason when the entry cannot be used.
std::shared_ptr<Material> ReadMaterial(const std::string& name, const json& e, std::string& why) {
    if (!e.is_object()) {
        why = "not an object";
        return nullptr;
    }
    auto m = std::make_shared<Material>(name);
    if (auto it = e.find("color"); it != e.end()) {
        auto c = ReadColor(*it);
        if (!c) {
            why = "\"color\" is not [r, g, b] or [r, g, b, a]";
            return nullptr;
        }
        // Sets both ends, so an entry without "color2" is flat. This has to come before "color2"
        // is read, or it would overwrite it.
        m->color = m->color2 = *c;
    }
    if (auto it = e.find("color2"); it != e.end()) {
        auto c = ReadColor(*it);
        if (!c) {
            why = "\"color2\" is not [r, g, b] or [r, g, b, a]";
            return nullptr;
        }
        m->color2 = *c;
    }
    if (auto it = e.find("texture"); it != e.end()) {
        if (!it->is_string()) {
            why = "\"texture\" is not a string";
            return nullptr;
        }
        m->texture = it->get<std::string>();
    }
    if (auto it = e.find("glow"); it != e.end()) {
        if (!it->is_number() || it->get<float>() < 0.f) {
            why = "\"glow\" is not a number of 0 or more";
            return nullptr;
        }
        m->glow = it->get<float>();
    }
    if (auto it = e.find("blend"); it != e.end()) {
        // A value that is not a string becomes empty and so ends in the same error as an unknown
        // word.
        const std::string b = it->is_string() ? it->get<std::string>() : "";
        if (b == "additive")
            m->blend = BlendMode::Additive;
        else if (b == "alpha")
            m->blend = BlendMode::Alpha;
        else {
            why = "\"blend\" is neither \"alpha\" nor \"additive\"";
            return nullptr;
        }
    }
    return m;
}

void Load() {
    auto& t = T();
    if (t.loaded) return;
    // Set before reading, so a missing or malformed asset is tried and logged once, not at every
    // lookup.
    t.loaded = true;
    const auto doc = Resources::LoadJson("Materials");  // logs a missing or malformed file itself
    if (!doc) return;
    const auto list = doc->find("materials");
    if (list == doc->end() || !list->is_object()) {
        Log::Error("Materials: the asset has no \"materials\" object; every material draws magenta");
        return;
    }
    for (const auto& [name, entry] : list->items()) {
        std::string why;
        auto m = ReadMaterial(name, entry, why);
        if (!m) {
            Log::Errorf("Material \"{}\" is broken ({}); it draws magenta", name, why);
            // Keeps Get from logging the same name again as not found.
            t.reported.insert(name);
            continue;
        }
        t.byName.emplace(name, std::move(m));
    }
}

}  // namespace

// Built on first request and kept outside byName, so Contains does not count it. The instance is
// shared: changing it changes everything drawn with it.
std::shared_ptr<Material> Materials::Missing() {
    auto& t = T();
    if (!t.missing) {
        t.missing = std::make_shared<Material>("(missing)", Color{1, 0, 1, 1});
        t.missing->color2 = Color{1, 0.45f, 1, 1};
        t.missing->glow = 0.4f;
        t.missing->missing = true;
    }
    return t.missing;
}

std::shared_ptr<Material> Materials::Get(std::string_view name) {
    Load();
    auto& t = T();
    const std::string key(name);
    if (auto it = t.byName.find(key); it != t.byName.end()) return it->second;
    // The insert both tests and records the name; its second value is true only the first time.
    if (t.reported.insert(key).second) Log::Errorf("Material \"{}\" not found; drawing magenta", key);
    return Missing();
}

bool Materials::Contains(std::string_view name) {
    Load();
    return T().byName.count(std::string(name)) != 0;
}

std::shared_ptr<Material> Materials::Add(const Material& material) {
    Load();
    auto m = std::make_shared<Material>(material);
    // Replaces an entry of the same name, even one from the asset; holders of the old pointer keep
    // the old material. The table holds a copy, so later changes to the argument do not reach it.
    T().byName[m->name] = m;
    return m;
}

}  // namespace Engine
