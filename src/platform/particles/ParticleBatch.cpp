/*
 * Walks the system's particles in stored order and turns each into one quad of its texture. Size
 * and colour come from the particle's age first, so an invisible one is dropped before its corners
 * are worked out.
 */
#include "platform/particles/ParticleBatch.h"

#include "platform/particles/ParticleSystem.h"
#include "platform/render/DrawList.h"

#include <array>
#include <cmath>
#include <numbers>

namespace quodra {

int ParticleBatch::Append(DrawList& list, const ParticleSystem& system, const Affine2& toScreen, Color tint,
                          float screenWidth, float screenHeight) {
    if (tint.a <= 0.0f) return 0;
    const ParticleSettings& settings = system.Settings();
    const Texture* texture = &system.GetTexture();
    static constexpr std::array<Vector2, 4> kUvs{Vector2{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
    int added = 0;
    for (const Particle& p : system.Particles()) {
        const float age = p.AgeFraction();
        const float half = 0.5f * p.startSize * settings.sizeOverLifetime.Evaluate(age);
        // Written as a negation so that a NaN size is dropped along with zero and negative ones.
        if (!(half > 0.0f)) continue;
        const Color color = p.startColor * settings.colorOverLifetime.Evaluate(age) * tint;
        if (!(color.a > 0.0f)) continue;

        float cs = 1.0f, sn = 0.0f;
        if (p.rotation != 0.0f) {
            cs = std::cos(p.rotation * kRadians);
            sn = std::sin(p.rotation * kRadians);
        }
        const Vector2 centre = toScreen.Apply(p.position.XY());
        const Vector2 ex = toScreen.ApplyLinear({cs * half, sn * half});   // towards the picture's right
        const Vector2 ey = toScreen.ApplyLinear({-sn * half, cs * half});  // towards its top
        // Half the width of the upright box around the turned quad. A square of half size 10
        // turned by 45 degrees reaches 7.07 + 7.07 = 14.14 pixels at scale 1.
        const float reachX = std::fabs(ex.x) + std::fabs(ey.x);
        const float reachY = std::fabs(ex.y) + std::fabs(ey.y);
        // NaN fails every comparison, so a broken particle is left out here too.
        if (!(centre.x + reachX >= 0.0f && centre.y + reachY >= 0.0f && centre.x - reachX <= screenWidth &&
              centre.y - reachY <= screenHeight))
            continue;
        // The corners run top left, top right, bottom right, bottom left, and must stay in step
        // with kUvs.
        list.AddQuad(texture, {centre - ex + ey, centre + ex + ey, centre + ex - ey, centre - ex - ey}, kUvs, color);
        ++added;
    }
    return added;
}

}  // namespace quodra
