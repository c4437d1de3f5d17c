#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/audio_stream.h"

namespace Engine {

// The decode thread: keeps every live stream's ring topped up. Its lock is shared with the main
// thread only; the mixer never touches it.
class StreamDecoder {
public:
    StreamDecoder();
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    void Add(std::shared_ptr<AudioStream> stream);
    void Wake();
    // Main thread, null device only: waits until every live stream is as full as it gets, so a
    // mix on the main thread sees what a real device would. False on timeout.
    bool WaitFilled(std::chrono::milliseconds timeout);

private:
    void Run();

    std::mutex mutex;
    std::condition_variable workCv;
    std::condition_variable idleCv;
    std::vector<std::shared_ptr<AudioStream>> streams;
    bool stopping = false;
    bool woken = false;
    std::thread thread;
};

}  // namespace Engine
