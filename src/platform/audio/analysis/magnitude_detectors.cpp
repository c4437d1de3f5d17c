/*
 * Turns audio, one hop at a time, into attack and beat times. MagnitudeFrames keeps the sliding
 * window and yields a magnitude spectrum; AttackDetector and BeatDetector each own one and pass
 * its spectrum through a descriptor and a peak picker, and the beat side adds a tracker. Both
 * count the samples heard so far to place events in time. Construction can leave parts null, so
 * Ready must be true before the first Push, and hops must come in order without gaps.
 */
#include "platform/audio/analysis/magnitude_detectors.h"

#include <cmath>

namespace AudioAnalysis {

// Whatever aubio objects a detector holds; each is freed with aubio's own destructor.
struct AubioParts {
    // Each owner fills just the parts it uses; the rest stay null and the destructor skips them.
    aubio_fft_t* fft = nullptr;
    aubio_specdesc_t* descriptor = nullptr;
    aubio_peakpicker_t* picker = nullptr;
    aubio_beattracking_t* tracker = nullptr;
    cvec_t* spectrum = nullptr;
    fvec_t* frame = nullptr;   // the window being transformed
    fvec_t* kept = nullptr;    // the window's samples that the next hop keeps
    fvec_t* weights = nullptr;
    fvec_t* complex = nullptr;
    fvec_t* value = nullptr;   // the descriptor's value for the latest hop
    fvec_t* picked = nullptr;  // the peak picker's verdict
    fvec_t* function = nullptr;  // the beat tracker's span of the detection function
    fvec_t* beats = nullptr;     // where the tracker expects beats in the next step

    ~AubioParts() {
        if (fft) del_aubio_fft(fft);
        if (descriptor) del_aubio_specdesc(descriptor);
        if (picker) del_aubio_peakpicker(picker);
        if (tracker) del_aubio_beattracking(tracker);
        if (spectrum) del_cvec(spectrum);
        for (fvec_t* v : {frame, kept, weights, complex, value, picked, function, beats})
            if (v) del_fvec(v);
    }
};

namespace {

// aubio's ROUND: floorf of the value plus a half, in its single precision.
uint_t RoundLikeAubio(float x) { return static_cast<uint_t>(std::floor(static_cast<float>(x + 0.5))); }

}  // namespace

MagnitudeFrames::MagnitudeFrames(uint_t window, uint_t hop)
    : window_(window), hop_(hop), parts_(std::make_unique<AubioParts>()) {
    // Unusable sizes leave the parts null, so Ready reports false. The window must be longer than
    // the hop because kept holds the difference.
    if (hop < 1 || window < 2 || window <= hop) return;
    // A writable array, since aubio's window function takes a non-const string.
    char hann[] = "hanningz";
    parts_->fft = new_aubio_fft(window);
    parts_->frame = new_fvec(window);
    parts_->kept = new_fvec(window - hop);
    parts_->weights = new_aubio_window(hann, window);
    parts_->complex = new_fvec(window);
    parts_->spectrum = new_cvec(window);
}

// Defaulted here and not in the header because unique_ptr needs the complete AubioParts to destroy
// it.
MagnitudeFrames::~MagnitudeFrames() = default;

bool MagnitudeFrames::Ready() const {
    return parts_->fft && parts_->frame && parts_->kept && parts_->weights && parts_->complex && parts_->spectrum;
}

// With a window of 1024 and a hop of 256, the 768 kept samples go first and the 256 new ones fill
// 768 to 1023. The returned spectrum belongs to this object and is overwritten by the next call.
cvec_t* MagnitudeFrames::Push(const fvec_t* hop) {
    smpl_t* frame = parts_->frame->data;
    smpl_t* kept = parts_->kept->data;
    const uint_t keep = window_ - hop_;
    for (uint_t i = 0; i < keep; ++i) frame[i] = kept[i];
    for (uint_t i = 0; i < hop_; ++i) frame[keep + i] = hop->data[i];
    // Must come before the weighting, which changes frame in place; otherwise the next window
    // would start from samples already weighted.
    for (uint_t i = 0; i < keep; ++i) kept[i] = frame[i + hop_];
    fvec_weight(parts_->frame, parts_->weights);
    fvec_shift(parts_->frame);
    aubio_fft_do_complex(parts_->fft, parts_->frame, parts_->complex);
    aubio_fft_get_norm(parts_->complex, parts_->spectrum);
    return parts_->spectrum;
}

AttackDetector::AttackDetector(uint_t window, uint_t hop, uint_t sampleRate)
    : frames_(window, hop),
      parts_(std::make_unique<AubioParts>()),
      hop_(hop),
      rate_(sampleRate),
      // aubio keeps these in its single precision: 4.3 hops, and 50 ms of samples.
      delay_(static_cast<uint_t>(4.3 * hop)),
      minGap_(static_cast<uint_t>(static_cast<smpl_t>(50. / 1000.) * static_cast<smpl_t>(sampleRate))) {
    char method[] = "hfc";
    parts_->descriptor = new_aubio_specdesc(method, window);
    parts_->picker = new_aubio_peakpicker();
    parts_->value = new_fvec(1);
    parts_->picked = new_fvec(1);
    if (parts_->picker) aubio_peakpicker_set_threshold(parts_->picker, 0.058f);
}

AttackDetector::~AttackDetector() = default;

bool AttackDetector::Ready() const {
    return frames_.Ready() && parts_->descriptor && parts_->picker && parts_->value && parts_->picked && rate_ > 0;
}

// heard_ is the position of this hop's first sample until the end of the call. last_ is stored
// with the delay still in it, and LastSeconds takes it off.
bool AttackDetector::Push(const fvec_t* hop) {
    cvec_t* spectrum = frames_.Push(hop);
    // Compresses the magnitudes in place, which is harmless because the next frames_.Push computes
    // them afresh.
    cvec_logmag(spectrum, 1.f);
    aubio_specdesc_do(parts_->descriptor, spectrum, parts_->value);
    aubio_peakpicker_do(parts_->picker, parts_->value, parts_->picked);
    const smpl_t peak = parts_->picked->data[0];
    bool attack = false;
    if (peak > 0.f) {
        if (aubio_silence_detection(hop, -70.f) != 1) {
            // The peak is a position in hops, fractions included. With hop 512, heard_ 10240 and
            // peak 1.5, at is 11008; less the delay of 2201 that is sample 8807, about 0.2 s at
            // 44100 Hz.
            const uint_t at = heard_ + RoundLikeAubio(peak * static_cast<smpl_t>(hop_));
            // The first attacks of a file cannot be moved back before its start.
            if (last_ + minGap_ < at && !(last_ > 0 && delay_ > at)) {
                // Never below delay_, so the unsigned subtraction in LastSeconds cannot wrap
                // around.
                last_ = at > delay_ ? at : delay_;
                attack = true;
            }
        }
    } else if (heard_ <= delay_ && aubio_silence_detection(hop, -70.f) == 0) {
        // Sound from the very start is an attack at the start.
        if (heard_ == 0 || last_ + minGap_ < heard_) {
            // Adding the delay makes LastSeconds return the start of this hop, which is 0 for the
            // first one.
            last_ = heard_ + delay_;
            attack = delay_ / hop_ > 0;
        }
    }
    heard_ += hop_;
    return attack;
}

// Meaningful once Push has returned true; before that, last_ has no delay in it to take off.
float AttackDetector::LastSeconds() const {
    return static_cast<float>(last_ - delay_) / static_cast<smpl_t>(rate_);
}

float AttackDetector::Descriptor() const { return parts_->value->data[0]; }

BeatDetector::BeatDetector(uint_t window, uint_t hop, uint_t sampleRate)
    : frames_(window, hop), parts_(std::make_unique<AubioParts>()), hop_(hop), rate_(sampleRate) {
    if (hop < 1 || sampleRate < 1) return;
    // At 44100 Hz with hop 512 this is 499 hops, rounded up to 512, and step_ becomes 128. The
    // minimum of 4 below keeps step_ at 1 or more.
    length_ = aubio_next_power_of_two(static_cast<uint_t>(5.8 * sampleRate / hop));
    if (length_ < 4) length_ = 4;
    step_ = length_ / 4;
    char method[] = "specflux";
    parts_->descriptor = new_aubio_specdesc(method, window);
    parts_->picker = new_aubio_peakpicker();
    parts_->tracker = new_aubio_beattracking(length_, hop, sampleRate);
    parts_->value = new_fvec(1);
    parts_->picked = new_fvec(1);
    parts_->function = new_fvec(length_);
    parts_->beats = new_fvec(step_);
    if (parts_->picker) aubio_peakpicker_set_threshold(parts_->picker, 0.3f);
}

BeatDetector::~BeatDetector() = default;

bool BeatDetector::Ready() const {
    return frames_.Ready() && parts_->descriptor && parts_->picker && parts_->tracker && parts_->value &&
           parts_->picked && parts_->function && parts_->beats;
}

// The newest quarter of the span is filled one value per hop. With a length of 512 and a step of
// 128, position_ 0 to 127 writes to slots 384 to 511.
bool BeatDetector::Push(const fvec_t* hop) {
    cvec_t* spectrum = frames_.Push(hop);
    aubio_specdesc_do(parts_->descriptor, spectrum, parts_->value);
    smpl_t* function = parts_->function->data;
    // Every step's worth of hops the tracker looks at the span and the span moves on.
    if (position_ == static_cast<int>(step_) - 1) {
        aubio_beattracking_do(parts_->tracker, parts_->function, parts_->beats);
        for (uint_t i = 0; i < length_ - step_; ++i) function[i] = function[i + step_];
        for (uint_t i = length_ - step_; i < length_; ++i) function[i] = 0.f;
        // The increment below turns this into 0, the first slot of the quarter just cleared.
        position_ = -1;
    }
    ++position_;
    aubio_peakpicker_do(parts_->picker, parts_->value, parts_->picked);
    // The tracker is fed the picker's thresholded input; the verdict in picked is not used here.
    function[length_ - step_ + static_cast<uint_t>(position_)] = aubio_peakpicker_get_thresholded_input(parts_->picker)->data[0];
    bool beat = false;
    const smpl_t* expected = parts_->beats->data;
    // Slot 0 holds the bound of the list, and the slots after it hold expected beats in hops from
    // the start of the step.
    for (uint_t i = 1; i < expected[0]; ++i) {
        if (static_cast<float>(position_) != std::floor(expected[i])) continue;
        float fraction = expected[i] - std::floor(expected[i]);
        if (aubio_silence_detection(hop, -90.f) == 1) fraction = 0;
        // An expected beat at 37.25 matches position_ 37 and, with hop 512, lands 128 samples into
        // this hop. In silence the fraction is 0, so last_ moves to the hop's start but no beat is
        // reported.
        last_ = heard_ + RoundLikeAubio(fraction * static_cast<smpl_t>(hop_));
        beat = fraction != 0;
    }
    heard_ += hop_;
    return beat;
}

// No delay is taken off here, unlike for attacks.
float BeatDetector::LastSeconds() const { return static_cast<float>(last_) / static_cast<smpl_t>(rate_); }

float BeatDetector::Bpm() const { return aubio_beattracking_get_bpm(parts_->tracker); }

}  // namespace AudioAnalysis
