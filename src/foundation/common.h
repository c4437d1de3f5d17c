#pragma once
#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/log.h"

namespace Observer {

// Raised by Common::Assert.
class AssertionError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Logging shortcuts of the shared library, each with a message or a format and its arguments.
class Common {
public:
    static void Log(std::string_view message) { Engine::Log::Info(message); }
    template <class A0, class... A>
    static void Log(fmt::format_string<A0, A...> format, A0&& a0, A&&... a) {
        Engine::Log::Info(fmt::format(format, std::forward<A0>(a0), std::forward<A>(a)...));
    }

    static void LogWarning(std::string_view message) { Engine::Log::Warning(message); }
    template <class A0, class... A>
    static void LogWarning(fmt::format_string<A0, A...> format, A0&& a0, A&&... a) {
        Engine::Log::Warning(fmt::format(format, std::forward<A0>(a0), std::forward<A>(a)...));
    }

    // Logs a warning only when condition is false.
    static void Warning(bool condition, std::string_view message) {
        if (!condition) Engine::Log::Warning(message);
    }
    template <class A0, class... A>
    static void Warning(bool condition, fmt::format_string<A0, A...> format, A0&& a0, A&&... a) {
        if (!condition)
            Engine::Log::Warning(fmt::format(format, std::forward<A0>(a0), std::forward<A>(a)...));
    }

    // Throws AssertionError when condition is false.
    static void Assert(bool condition, std::string_view message) {
        if (!condition) throw AssertionError(std::string(message));
    }
    template <class A0, class... A>
    static void Assert(bool condition, fmt::format_string<A0, A...> format, A0&& a0, A&&... a) {
        if (!condition)
            throw AssertionError(fmt::format(format, std::forward<A0>(a0), std::forward<A>(a)...));
    }
};

}  // namespace Observer
