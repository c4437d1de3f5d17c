#include "platform/audio/audio_tweens.h"

#include "platform/audio/audio_source.h"

namespace Engine::AudioTweens {

Tween Volume(AudioSource& source, float to, float duration) {
    AudioSource* s = &source;  // the tween ends with its target, so the pointer never dangles
    return TweenManager::Float(source, source.volume(), to, duration, [s](float v) { s->SetVolume(v); });
}

}  // namespace Engine::AudioTweens
