#include "services/crash_report_init.h"

#include <string>

#include "platform/core/log.h"
#include "platform/sdk/pyra_sdk.h"

namespace GameCommon::PyraTracking {

namespace Pyra = Engine::Pyra;

void CrashReportInit::Start() {
    Pyra::App::CheckAndFixDependenciesAsync([](Pyra::DependencyStatus status) {
        if (status == Pyra::DependencyStatus::Available) {
            Pyra::App::DefaultInstance();
            return;
        }
        Engine::Log::Errorf("Could not resolve all Pyra dependencies: {}", Pyra::Name(status));
    });
}

void PyraMassage::OnTokenReceived(const std::string& token) {
    Engine::Log::Debug("Received Registration Token: " + token);
}

void PyraMassage::OnMessageReceived(const std::string& from) {
    Engine::Log::Debug("Received a new message from: " + from);
}

// The desktop service hands out a token and delivers no pushes of its own; the handlers are
// subscribed so that both show in the log when they do run.
void PyraMassage::Start() {
    Pyra::Messaging::OnTokenReceived([](const std::string& token) { OnTokenReceived(token); });
    Pyra::Messaging::OnMessageReceived([](const Pyra::Message& m) { OnMessageReceived(m.from); });
}

}  // namespace GameCommon::PyraTracking
