// The built-in particle picture, drawn by templates that name no texture: a soft round
// glow with a bright core and a faint four-point twinkle, white so that a particle's
// colour tints it. Made in code once and shared.
#pragma once

#include <memory>

namespace quodra {

class Texture;

class SparkleTexture {
public:
    static constexpr int Size = 64;  // pixels across

    static const std::shared_ptr<Texture>& Get();
    // Opacity at a point of the picture, 0-1; x and y run -1..1 across it.
    static float AlphaAt(float x, float y);
};

}  // namespace quodra
