#pragma once
#include <chrono>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

// Keeps the daily-reward reminder scheduled: each claim replaces every scheduled reminder by one
// shown 24 hours later and then every 24 hours. Lives for the whole run; a second copy that a
// later scene brings destroys its own object.
class NotifyManager final : public Engine::Component {
public:
    static NotifyManager* Instance() { return instance.Get(); }

    // The reminder the pause handling watches: the id of the last daily reminder sent.
    int identifier = 0;

    void SendNotiRewardAndroid();
    void SendNotiRewardAndroidDaily(const std::string& tittle, const std::string& content);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Send(const std::string& title, const std::string& text, std::chrono::seconds after, bool keep);
    void OnPauseChanged(bool paused);

    static inline Engine::Ref<NotifyManager> instance;
    static const bool s_reset;
    int pauseListener = 0;
    int pauseNotice = 0;
};
