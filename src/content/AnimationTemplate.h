// The skeletal animation data asset that worlds and levels name (card, environment and
// finale animations). The content model only refers to it; the animation module loads
// and plays it.
#pragma once

namespace quodra {

class AnimationTemplate;

}  // namespace quodra
