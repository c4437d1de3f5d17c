#pragma once
#include <string>

#include "platform/core/component.h"

namespace GameCommon::PyraTracking {

// Starts the analytics and crash-report service when the game starts: the SDK checks what it
// needs in the background, and the service starts only if that check says "available".
class CrashReportInit final : public Engine::Component {
protected:
    void Start() override;
};

// Push-message handlers of the messaging service.
class PyraMassage final : public Engine::Component {
public:
    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const std::string& from);

protected:
    void Start() override;
};

}  // namespace GameCommon::PyraTracking
