// aubio, opened the first time music is analysed (an import) rather than at every start: its
// decoder dependencies are some 140 shared libraries, tens of milliseconds before main() of
// every launch that never analyses anything. The functions the game calls are defined here with
// aubio's own declarations and forward to the library, so callers use aubio as always; one more
// aubio function in the game is one more line below (without it the link fails, naming it).
#include <aubio/aubio.h>
#include <aubio/onset/peakpicker.h>
#include <aubio/mathutils.h>
#include <aubio/tempo/beattracking.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The name has no path, so the system's loader searches for it in its usual places. The 5 is part
// of the library's name and ties the game to that binary interface, which has to agree with the
// aubio headers it is compiled against.
constexpr const char* kLibrary = "libaubio.so.5";

// The static is initialised once, by whichever forwarded call comes first, and other threads
// arriving meanwhile wait for it. The handle is never closed, which keeps the function pointers
// held by the wrappers valid until the process ends.
void* Library() {
    static void* const lib = [] {
        // RTLD_NOW resolves the library's symbols while opening, so a broken dependency shows up
        // here and not in the middle of an analysis. RTLD_LOCAL keeps its symbols from being used
        // to resolve libraries loaded later.
        void* h = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            // An installation without the library the package depends on: nothing to analyse with.
            std::fprintf(stderr, "tamboro: music analysis needs %s, which cannot be opened (%s)\n", kLibrary,
                         dlerror());
            // Ends the process, so callers of Library never have to handle a null handle.
            std::abort();
        }
        return h;
    }();
    return lib;
}

// Looks up one function and returns it as the pointer type Fn. The cast checks nothing: Fn must be
// the function's real type, which the macro below ensures by taking it from aubio's declaration. A
// missing name ends the process, so a wrapper can call the result without testing it.
template <class Fn>
Fn Symbol(const char* name) {
    // Searching through the handle looks in the library and its dependencies, so it finds aubio's
    // function and not the wrapper of the same name defined below, which would call itself without
    // end.
    void* f = dlsym(Library(), name);
    if (!f) {
        std::fprintf(stderr, "tamboro: %s has no %s\n", kLibrary, name);
        std::abort();
    }
    return reinterpret_cast<Fn>(f);
}

}  // namespace

// Defines one forwarding function. C linkage gives it the plain name that callers of aubio's
// header link to, and a parameter list that differs from the header's declaration fails to
// compile. #name supplies the string for the lookup, and the static fn does that lookup on the
// first call and reuses it afterwards. params and args carry their own parentheses, so their
// commas do not split the macro's arguments: for del_fvec the body becomes return fn (s), which is
// also valid for a void function.
#define TB_AUBIO(ret, name, params, args)                                  \
    extern "C" ret name params {                                           \
        static const auto fn = Symbol<decltype(&::name)>(#name);            \
        return fn args;                                                    \
    }

// The last list must repeat the parameter names in the declared order. Swapping two of the same
// type, such as buf_size and hop_size, would still compile and hand aubio the wrong sizes. Objects
// are created and freed inside the library, so whatever a new_ function returns goes back through
// its matching del_ function.
TB_AUBIO(aubio_onset_t*, new_aubio_onset, (const char_t* method, uint_t buf_size, uint_t hop_size, uint_t samplerate),
         (method, buf_size, hop_size, samplerate))
TB_AUBIO(void, aubio_onset_do, (aubio_onset_t* o, const fvec_t* input, fvec_t* onset), (o, input, onset))
TB_AUBIO(smpl_t, aubio_onset_get_last_s, (const aubio_onset_t* o), (o))
TB_AUBIO(smpl_t, aubio_onset_get_descriptor, (const aubio_onset_t* o), (o))
TB_AUBIO(uint_t, aubio_onset_set_minioi_ms, (aubio_onset_t* o, smpl_t minioi), (o, minioi))
TB_AUBIO(uint_t, aubio_onset_set_threshold, (aubio_onset_t* o, smpl_t threshold), (o, threshold))
TB_AUBIO(void, del_aubio_onset, (aubio_onset_t* o), (o))
TB_AUBIO(aubio_tempo_t*, new_aubio_tempo, (const char_t* method, uint_t buf_size, uint_t hop_size, uint_t samplerate),
         (method, buf_size, hop_size, samplerate))
TB_AUBIO(void, aubio_tempo_do, (aubio_tempo_t* o, const fvec_t* input, fvec_t* tempo), (o, input, tempo))
TB_AUBIO(smpl_t, aubio_tempo_get_last_s, (aubio_tempo_t* o), (o))
TB_AUBIO(smpl_t, aubio_tempo_get_bpm, (aubio_tempo_t* o), (o))
TB_AUBIO(void, del_aubio_tempo, (aubio_tempo_t* o), (o))
TB_AUBIO(aubio_pitch_t*, new_aubio_pitch, (const char_t* method, uint_t buf_size, uint_t hop_size, uint_t samplerate),
         (method, buf_size, hop_size, samplerate))
TB_AUBIO(void, aubio_pitch_do, (aubio_pitch_t* o, const fvec_t* in, fvec_t* out), (o, in, out))
TB_AUBIO(smpl_t, aubio_pitch_get_confidence, (aubio_pitch_t* o), (o))
TB_AUBIO(uint_t, aubio_pitch_set_silence, (aubio_pitch_t* o, smpl_t silence), (o, silence))
TB_AUBIO(uint_t, aubio_pitch_set_unit, (aubio_pitch_t* o, const char_t* mode), (o, mode))
TB_AUBIO(void, del_aubio_pitch, (aubio_pitch_t* o), (o))
TB_AUBIO(fvec_t*, new_fvec, (uint_t length), (length))
TB_AUBIO(void, del_fvec, (fvec_t* s), (s))
TB_AUBIO(aubio_fft_t*, new_aubio_fft, (uint_t size), (size))
TB_AUBIO(void, del_aubio_fft, (aubio_fft_t* s), (s))
TB_AUBIO(void, aubio_fft_do_complex, (aubio_fft_t* s, const fvec_t* input, fvec_t* compspec), (s, input, compspec))
TB_AUBIO(void, aubio_fft_get_norm, (const fvec_t* compspec, cvec_t* spectrum), (compspec, spectrum))
TB_AUBIO(aubio_specdesc_t*, new_aubio_specdesc, (const char_t* method, uint_t buf_size), (method, buf_size))
TB_AUBIO(void, aubio_specdesc_do, (aubio_specdesc_t* o, const cvec_t* fftgrain, fvec_t* desc), (o, fftgrain, desc))
TB_AUBIO(void, del_aubio_specdesc, (aubio_specdesc_t* o), (o))
TB_AUBIO(aubio_peakpicker_t*, new_aubio_peakpicker, (void), ())
TB_AUBIO(void, aubio_peakpicker_do, (aubio_peakpicker_t* p, fvec_t* in, fvec_t* out), (p, in, out))
TB_AUBIO(fvec_t*, aubio_peakpicker_get_thresholded_input, (aubio_peakpicker_t* p), (p))
TB_AUBIO(uint_t, aubio_peakpicker_set_threshold, (aubio_peakpicker_t* p, smpl_t threshold), (p, threshold))
TB_AUBIO(void, del_aubio_peakpicker, (aubio_peakpicker_t* p), (p))
TB_AUBIO(aubio_beattracking_t*, new_aubio_beattracking, (uint_t winlen, uint_t hop_size, uint_t samplerate),
         (winlen, hop_size, samplerate))
TB_AUBIO(void, aubio_beattracking_do, (aubio_beattracking_t* bt, const fvec_t* dfframes, fvec_t* out), (bt, dfframes, out))
TB_AUBIO(smpl_t, aubio_beattracking_get_bpm, (const aubio_beattracking_t* bt), (bt))
TB_AUBIO(void, del_aubio_beattracking, (aubio_beattracking_t* p), (p))
TB_AUBIO(cvec_t*, new_cvec, (uint_t length), (length))
TB_AUBIO(void, del_cvec, (cvec_t* s), (s))
TB_AUBIO(void, cvec_logmag, (cvec_t* s, smpl_t lambda), (s, lambda))
TB_AUBIO(fvec_t*, new_aubio_window, (char_t* window_type, uint_t size), (window_type, size))
TB_AUBIO(void, fvec_weight, (fvec_t* s, const fvec_t* weight), (s, weight))
TB_AUBIO(void, fvec_shift, (fvec_t* v), (v))
TB_AUBIO(uint_t, aubio_silence_detection, (const fvec_t* v, smpl_t threshold), (v, threshold))
TB_AUBIO(uint_t, aubio_next_power_of_two, (uint_t a), (a))
