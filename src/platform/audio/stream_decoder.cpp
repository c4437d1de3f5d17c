#include "platform/audio/stream_decoder.h"

#include <algorithm>

namespace Engine {
namespace {
// Chunks per stream per pass, so one stream refilling from empty does not hold up the others.
constexpr int kChunksPerPass = 8;
// The mixer cannot wake the decoder (that would be a system call in the callback): poll. A
// chunk lasts 85 ms at 48 kHz (28 ms at three times the speed) and the ring seconds, so a look
// every 20 ms keeps every ring nearly full while waking the thread rarely.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
}  // namespace

StreamDecoder::StreamDecoder() : thread([this] { Run(); }) {}

StreamDecoder::~StreamDecoder() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    workCv.notify_all();
    thread.join();
}

void StreamDecoder::Add(std::shared_ptr<AudioStream> stream) {
    {
        std::lock_guard lock(mutex);
        streams.push_back(std::move(stream));
        woken = true;
    }
    workCv.notify_one();
}

void StreamDecoder::Wake() {
    {
        std::lock_guard lock(mutex);
        woken = true;
    }
    workCv.notify_one();
}

bool StreamDecoder::WaitFilled(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex);
    for (;;) {
        const bool filled = std::all_of(streams.begin(), streams.end(), [](const auto& s) {
            return s->retired.load(std::memory_order_relaxed) || s->Filled();
        });
        if (filled) return true;
        woken = true;
        workCv.notify_one();
        if (idleCv.wait_until(lock, deadline) == std::cv_status::timeout) return false;
    }
}

void StreamDecoder::Run() {
    std::vector<std::shared_ptr<AudioStream>> work;
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            // The last reference of a retired stream may be this one: it is freed here, off the mixer.
            std::erase_if(streams, [](const auto& s) { return s->retired.load(std::memory_order_relaxed); });
            work = streams;
        }
        bool worked = false;
        for (auto& s : work)
            for (int i = 0; i < kChunksPerPass && s->FillStep(); ++i) worked = true;
        work.clear();
        if (worked) continue;
        std::unique_lock lock(mutex);
        idleCv.notify_all();
        workCv.wait_for(lock, kPollInterval, [this] { return stopping || woken; });
        woken = false;
    }
}

}  // namespace Engine
