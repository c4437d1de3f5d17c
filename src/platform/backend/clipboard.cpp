/*
 * Keeps the last text put in a string of its own and forwards to an installed port, so Put and
 * Text work without one; the registered reset empties the string but leaves the port installed.
 */
#include "platform/backend/clipboard.h"

#include "platform/core/reset_list.h"

namespace Engine {
namespace {
const ClipboardPort* port = nullptr;
std::string& Kept() {
    static std::string text;
    return text;
}
[[maybe_unused]] const bool registered = ResetList::Add([] { Kept().clear(); });
}  // namespace

void Clipboard::SetSystemPort(const ClipboardPort* p) { port = p; }

bool Clipboard::Put(const std::string& text) {
    Kept() = text;
    return port && port->put(text);
}

const std::string& Clipboard::Text() { return Kept(); }

std::optional<std::string> Clipboard::SystemText() {
    if (!port) return std::nullopt;
    return port->get();
}

}  // namespace Engine
