/*
 * Moves mixed sound from the mixer to a WAV file across two threads. Push copies buffers into the
 * ring, and WriterLoop, on a thread started by Open, takes them out and writes them with
 * libsndfile. Finish lets that thread empty the ring before the file is closed, and the destructor
 * calls it too.
 */
#include "platform/audio/audio_recorder.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/audio/mixer_protocol.h"
#include "platform/core/log.h"

namespace Engine {

std::unique_ptr<AudioRecorder> AudioRecorder::Open(const std::filesystem::path& file, std::string& error) {
    SF_INFO info{};
    info.samplerate = Mix::kRate;
    info.channels = Mix::kChannels;
    // The extensible header is the standard one for float samples; tools read it without warnings.
    info.format = SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    // The header always tells the length written so far: a run that is killed leaves a file
    // that every tool reads.
    sf_command(f, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    std::unique_ptr<AudioRecorder> r(new AudioRecorder());
    r->path = file;
    r->file = f;
    // Started last: WriterLoop reads path and file without a lock, so both must be set first.
    r->writer = std::thread([raw = r.get()] { raw->WriterLoop(); });
    return r;
}

AudioRecorder::~AudioRecorder() {
    Finish();
}

void AudioRecorder::Push(const float* interleaved, int frames) {
    if (!interleaved || frames <= 0 || !accepting.load(std::memory_order_acquire)) return;
    // A buffer goes in whole or not at all, so a gap in the file falls between buffers.
    if (ring.Writable() < static_cast<size_t>(frames)) {
        dropped.fetch_add(frames, std::memory_order_relaxed);
        return;
    }
    size_t left = static_cast<size_t>(frames);
    const float* src = interleaved;
    while (left > 0) {
        size_t room = 0;
        float* dst = ring.WriteRegion(room);
        const size_t n = std::min(room, left);
        std::memcpy(dst, src, n * Mix::kChannels * sizeof(float));
        ring.CommitWrite(n);
        src += n * Mix::kChannels;
        left -= n;
    }
}

void AudioRecorder::WaitForRoom(int frames) {
    while (accepting.load(std::memory_order_acquire) && ring.Writable() < static_cast<size_t>(frames))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void AudioRecorder::WriterLoop() {
    auto* f = static_cast<SNDFILE*>(file);
    bool failed = false;
    for (;;) {
        size_t n = 0;
        const float* data = ring.ReadRegion(n);
        if (n == 0) {
            // Frames may arrive between the empty read and the stop flag, so the ring is checked
            // again before leaving.
            if (stopping.load(std::memory_order_acquire) && ring.Readable() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // After a failed write the loop still drains the ring; otherwise it would fill and
        // WaitForRoom would keep waiting.
        if (!failed) {
            const sf_count_t put = sf_writef_float(f, data, static_cast<sf_count_t>(n));
            if (put != static_cast<sf_count_t>(n)) failed = true;
            written.fetch_add(put, std::memory_order_relaxed);
        }
        ring.CommitRead(n);
    }
    if (failed) Log::Errorf("Audio: writing the recording {} failed (disk full?); it ends early", path.string());
}

void AudioRecorder::Finish() {
    if (finished) return;
    finished = true;
    // Intake closes before the writer is told to stop, and the join comes before sf_close because
    // the writer still uses the file.
    accepting.store(false, std::memory_order_release);
    stopping.store(true, std::memory_order_release);
    if (writer.joinable()) writer.join();
    if (file) sf_close(static_cast<SNDFILE*>(file));
    file = nullptr;
    if (dropped.load() > 0)
        Log::Warningf("Audio: the recording {} lost {} frames the disk could not take in time", path.string(),
                      dropped.load());
}

}  // namespace Engine
