/*
 * Fetches web addresses with libcurl and opens addresses on the desktop. Get posts GetNow to the
 * "Web" worker, which blocks for the transfer, and the answer returns to the main thread through
 * SdkClock::PostToMain. OpenUrl works apart from that: Open passes an address on only if IsAllowed
 * accepts it, to the opener that was set or else to ProcessSpawn.
 */
#include "platform/sdk/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/sdk/process_spawn.h"
#include "platform/sdk/sdk_worker.h"

namespace Engine {
namespace {

SdkWorker& Worker() {
    static SdkWorker worker("Web");
    return worker;
}

// Atomic because the worker reads it at the start of a request while another thread may set it.
std::atomic<bool> g_offline{false};
std::mutex& OpenerLock() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& Opener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}

const bool s_reset = ResetList::Add([] {
    // Waits for a transfer in progress, so it ends before the offline flag is put back.
    Worker().Clear();
    g_offline = false;
    std::lock_guard guard(OpenerLock());
    Opener() = nullptr;
});

// body points into the WebResponse of the GetNow call that owns the transfer.
struct Sink {
    std::string* body;
    std::size_t cap;
    bool overflow = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // A piece is taken whole or not at all: with a cap of 1000 and 900 bytes held, a piece of 200
    // sets overflow and nothing is added.
    if (sink->body->size() + n > sink->cap) {
        sink->overflow = true;
        return 0;  // aborts the transfer
    }
    sink->body->append(data, n);
    return n;
}

}  // namespace

WebResponse WebRequest::GetNow(const std::string& url, const WebOptions& options) {
    WebResponse r;
    if (g_offline) {
        r.error = "offline";
        return r;
    }
    // Runs once for the process, even with several threads arriving together; a failure is
    // remembered and not tried again.
    static const bool initialised = [] {
        // TLS starts with the first https transfer, not before.
        if (curl_global_init(CURL_GLOBAL_NOTHING) != CURLE_OK) return false;
        // The TLS library's tables go with the process, not before.
        std::atexit([] { curl_global_cleanup(); });
        return true;
    }();
    if (!initialised) {
        r.error = "libcurl did not start";
        return r;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "libcurl gave no handle";
        return r;
    }
    Sink sink{&r.body, options.maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, so their targets need the same limit to http and https as the first
    // address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // Keeps libcurl from using signals for its timeouts, which does not go with transfers on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Stops an answer whose announced length is too large; Collect catches one that grows past the
    // limit without announcing it.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tamboro");
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);
    // Tested first, because the abort from Collect would otherwise be reported as a plain write
    // error.
    if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(options.maxBytes) + " bytes";
        r.body.clear();
    } else if (code != CURLE_OK) {
        r.error = curl_easy_strerror(code);
        r.body.clear();
    } else if (r.status < 200 || r.status >= 300) {
        // The body is kept here, unlike in the cases above, so the caller can read the server's
        // error text.
        r.error = "HTTP " + std::to_string(r.status);
    } else {
        r.ok = true;
    }
    return r;
}

void WebRequest::Get(const std::string& url, const WebOptions& options, std::function<void(WebResponse)> done) {
    SdkClock::Attach();
    // The address and options are copied, since the caller's may be gone when the worker starts.
    // Failures reach done as well, with ok false and error set.
    Worker().Post(0.0, [url, options, done = std::move(done)] {
        WebResponse r = GetNow(url, options);
        SdkClock::PostToMain([r = std::move(r), done]() mutable {
            if (done) done(std::move(r));
        });
    });
}

void WebRequest::SetOffline(bool offline) {
    g_offline = offline;
}

// Covers the worker only; a done callback may still be waiting for the main thread to drain its
// queue.
bool WebRequest::WaitIdle(double seconds) {
    return Worker().WaitIdle(seconds);
}

bool OpenUrl::IsAllowed(const std::string& url) {
    if (url.size() > 2048) return false;
    for (char c : url) {
        // Unsigned, so that bytes above 0x7f are not negative and taken for control characters.
        const auto u = static_cast<unsigned char>(c);
        // No spaces, quotes or control characters: nothing that could end the address early in
        // whatever reads it next.
        if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>')
            return false;
    }
    const auto startsWith = [&url](std::string_view scheme) {
        return url.size() >= scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    // A store scheme needs something after it; alone it is refused.
    for (std::string_view scheme : {"market://", "itms-apps://"})
        if (startsWith(scheme)) return url.size() > scheme.size();
    if (!startsWith("https://")) return false;
    // A host, with no credentials before it.
    const std::string_view rest = std::string_view(url).substr(8);
    // From "shop/a?b" this takes "shop"; with no delimiter it takes all of rest. An @ is therefore
    // refused in the host part but allowed in the path.
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return !host.empty() && host.find('@') == std::string_view::npos && host[0] != '.' && host[0] != '-';
}

bool OpenUrl::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        Log::Warningf("refused to open \"{}\": only https and store addresses open", url);
        return false;
    }
    {
        std::lock_guard guard(OpenerLock());
        if (Opener()) {
            // Runs under OpenerLock, so the opener must not call Open or SetOpener itself.
            Opener()(url);
            return true;
        }
    }
    // No shell: the address is one argument of xdg-open, whatever it holds.
    if (!ProcessSpawn::OpenOnDesktop(url)) return false;
    Log::Infof("opened {}", url);
    return true;
}

void OpenUrl::SetOpener(std::function<void(const std::string&)> opener) {
    std::lock_guard guard(OpenerLock());
    Opener() = std::move(opener);
}

}  // namespace Engine
