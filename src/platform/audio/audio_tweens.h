#pragma once
#include "platform/tween/tween.h"

namespace Engine {

class AudioSource;

namespace AudioTweens {
// Animates the source's volume from where it is to `to`; game time unless SetUpdate(true).
// Ends quietly if the source is destroyed.
Tween Volume(AudioSource& source, float to, float duration);
}  // namespace AudioTweens

}  // namespace Engine
