#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace Engine {

// Web requests for text and pictures, made with libcurl on a thread of their own; the answer
// comes back on the main thread at the end of a frame. Only http and https are spoken, and a
// body larger than the cap is cut off as a failure, so that a broken or hostile server can
// neither hang the game past its timeouts nor fill its memory.
struct WebOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    std::size_t maxBytes = 1 << 20;
};

struct WebResponse {
    bool ok = false;      // a 2xx answer, complete and within the cap
    long status = 0;      // the HTTP status, 0 when none came
    std::string body;
    std::string error;    // why it failed, for the log
};

class WebRequest {
public:
    static void Get(const std::string& url, const WebOptions& options, std::function<void(WebResponse)> done);
    // The same on the calling thread.
    static WebResponse GetNow(const std::string& url, const WebOptions& options);
    // With the offline setting every request fails at once, as without a network.
    static void SetOffline(bool offline);
    // Tests: waits until no request is running or queued.
    static bool WaitIdle(double seconds = 30.0);
};

// Opens an address in the system's browser or store, if it is one the game may open: https, or
// a store's own scheme (market://, itms-apps://). Anything else (javascript:, file:, http:) is
// refused with a log line. Returns whether it was opened.
class OpenUrl {
public:
    static bool IsAllowed(const std::string& url);
    static bool Open(const std::string& url);
    // Tests and headless runs: where an allowed address goes instead of the browser.
    static void SetOpener(std::function<void(const std::string&)> opener);
};

}  // namespace Engine
