#pragma once
// Where a benchmark's counted heap allocations come from. With TB_ALLOC_SITES set, the program's
// operator new calls AllocSites::Record while a window is open; Report then prints each distinct
// call stack with its count, most frequent first, named by addr2line (function names in any
// build; files, lines and inlined frames in a build with debug info).
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace AllocSites {

constexpr int kDepth = 20;
constexpr int kCapacity = 1 << 16;

struct Stack {
    void* frames[kDepth];
    int depth;
};

inline bool Enabled() {
    static const bool on = std::getenv("TB_ALLOC_SITES") != nullptr;
    return on;
}

// Fixed storage taken from malloc before the window opens, so recording never allocates itself.
inline Stack* g_stacks = nullptr;
inline std::atomic<int> g_count{0};
inline std::atomic<bool> g_open{false};
inline thread_local bool t_inside = false;

inline void Open() {
    if (!Enabled()) return;
    if (!g_stacks) g_stacks = static_cast<Stack*>(std::malloc(sizeof(Stack) * kCapacity));
    void* warm[2];
    backtrace(warm, 2);  // the first call loads the unwinder
    g_count = 0;
    g_open = true;
}

inline void Record() {
    if (!g_open.load(std::memory_order_relaxed) || t_inside) return;
    const int i = g_count.fetch_add(1, std::memory_order_relaxed);
    if (i >= kCapacity) return;
    t_inside = true;
    g_stacks[i].depth = backtrace(g_stacks[i].frames, kDepth);
    t_inside = false;
}

// Names of the given addresses, one per address, through one addr2line run per module.
inline std::map<void*, std::string> Names(const std::vector<void*>& addresses) {
    std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byModule;
    std::map<void*, std::string> names;
    for (void* a : addresses) {
        Dl_info info{};
        // A return address points after its call: step back into the calling instruction.
        if (!dladdr(static_cast<char*>(a) - 1, &info) || !info.dli_fname) {
            names[a] = "??";
            continue;
        }
        const uintptr_t offset =
            reinterpret_cast<uintptr_t>(a) - 1 - reinterpret_cast<uintptr_t>(info.dli_fbase);
        byModule[info.dli_fname].push_back({a, offset});
    }
    for (const auto& [module, list] : byModule) {
        // -a starts each address's answer with the address; -i adds its inlined callers after it.
        std::string command = "addr2line -a -C -f -i -p -e '" + module + "'";
        for (const auto& [a, offset] : list) {
            char hex[32];
            std::snprintf(hex, sizeof hex, " 0x%jx", static_cast<uintmax_t>(offset));
            command += hex;
        }
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) continue;
        std::vector<std::string> answers;
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (text.rfind("0x", 0) == 0) {
                const size_t colon = text.find(": ");
                answers.push_back(colon == std::string::npos ? text : text.substr(colon + 2));
            } else if (!answers.empty()) {
                answers.back() += "\n      " + text;
            }
        }
        pclose(pipe);
        for (size_t i = 0; i < list.size() && i < answers.size(); ++i) names[list[i].first] = answers[i];
    }
    return names;
}

// Closes the window and prints its stacks; skip leading frames inside the allocator itself.
inline void Report(const char* title, int skip = 1, int top = 40) {
    if (!Enabled()) return;
    g_open = false;
    const int n = std::min(g_count.load(), kCapacity);
    std::map<std::vector<void*>, int> counts;
    for (int i = 0; i < n; ++i) {
        const Stack& s = g_stacks[i];
        const int from = std::min(skip, s.depth);
        counts[std::vector<void*>(s.frames + from, s.frames + s.depth)]++;
    }
    std::vector<std::pair<int, std::vector<void*>>> sorted;
    for (auto& [stack, count] : counts) sorted.push_back({count, stack});
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (static_cast<int>(sorted.size()) > top) sorted.resize(static_cast<size_t>(top));
    std::vector<void*> addresses;
    for (const auto& [count, stack] : sorted) addresses.insert(addresses.end(), stack.begin(), stack.end());
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    const auto names = Names(addresses);
    std::fprintf(stderr, "\n== %s: %d allocations, %zu distinct stacks (top %zu)\n", title, g_count.load(),
                 counts.size(), sorted.size());
    for (const auto& [count, stack] : sorted) {
        std::fprintf(stderr, "-- %d x\n", count);
        for (void* a : stack) {
            const auto it = names.find(a);
            std::fprintf(stderr, "    %s\n", it == names.end() ? "??" : it->second.c_str());
        }
    }
}

}  // namespace AllocSites
