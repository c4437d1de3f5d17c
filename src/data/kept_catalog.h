#pragma once
#include <memory>
#include <vector>

#include "data/catalog_error.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"

// The one kept copy of a catalog: loaded by its asset name at the first use, kept for the run,
// dropped by the reset list. A broken catalog is logged and thrown; the next use tries again.
template <class Catalog>
class KeptCatalog {
public:
    static Catalog& Instance() {
        (void)registered;
        if (!instance) {
            try {
                instance = Catalog::Load(Catalog::assetName);
            } catch (const CatalogError& e) {
                Engine::Log::Error(e.what());
                throw;
            }
        }
        return *instance;
    }
    static bool IsLoaded() { return instance != nullptr; }
    static void Unload() { instance.reset(); }

private:
    static inline std::unique_ptr<Catalog> instance;
    static inline const bool registered = Engine::ResetList::Add([] { instance.reset(); });
};

// The record with this id (ids equal positions), or null outside the list.
template <class Info>
Info* FindById(std::vector<Info>& list, int id) {
    return id >= 0 && static_cast<std::size_t>(id) < list.size() ? &list[static_cast<std::size_t>(id)] : nullptr;
}
template <class Info>
const Info* FindById(const std::vector<Info>& list, int id) {
    return id >= 0 && static_cast<std::size_t>(id) < list.size() ? &list[static_cast<std::size_t>(id)] : nullptr;
}
