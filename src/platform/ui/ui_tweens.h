#pragma once
#include "platform/tween/tween.h"

namespace Engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

// Value animations of UI objects, on the tween manager: they end quietly when the object goes.
// Chain SetEase, SetDelay, SetUpdate(true) for real time and OnComplete as with any tween.
namespace UiTweens {
Tween Fade(CanvasGroup& group, float to, float duration);
// The graphic's colour alpha.
Tween Fade(Graphic& graphic, float to, float duration);
Tween ColorTo(Graphic& graphic, Color to, float duration);
Tween AnchorPos(RectTransform& rect, Vector2 to, float duration);
Tween Scale(RectTransform& rect, Vector3 to, float duration);
Tween FillAmount(Image& image, float to, float duration);
}  // namespace UiTweens

}  // namespace Engine
