// Hand-held shake of a virtual camera: a smooth random wobble of its position and
// rotation, each channel a sum of three sines at unrelated frequencies with random
// phases. The amplitude gain scales how far it goes (0: at rest, exactly), the
// frequency gain how fast (0: frozen where it is). Noise time runs on game time.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vector.h"

#include <array>

namespace quodra {

struct NoiseProfile {
    Vector3 positionAmplitude{12.0f, 12.0f, 0.0f};  // world units at amplitude gain 1
    float rotationAmplitude = 0.6f;                  // degrees at amplitude gain 1
    float frequency = 1.2f;                          // Hz of the slowest wave at frequency gain 1
};

class CameraNoise : public Component {
public:
    CameraNoise();

    NoiseProfile m_profile;

    // 0 or more; at first 0, so a camera rests until something shakes it. A negative
    // or non-finite gain is refused with a warning.
    float AmplitudeGain() const { return m_amplitudeGain; }
    void SetAmplitudeGain(float gain);
    // 0 or more, 1 at first.
    float FrequencyGain() const { return m_frequencyGain; }
    void SetFrequencyGain(float gain);

    // Offsets to add to the camera's pose now: each axis within its amplitude x the
    // amplitude gain.
    Vector3 PositionOffset() const;
    float RotationOffset() const;  // degrees

    // Moves the noise on by this many seconds at the current frequency gain (Update
    // does it every frame with the game's frame time).
    void Advance(double seconds);

protected:
    void Update() override;

private:
    static constexpr int kChannels = 4;  // x, y, z, rotation
    static constexpr int kWaves = 3;

    // -1..1, smooth in time.
    float Channel(int channel) const;
    static bool CheckedGain(const char* what, float gain);

    float m_amplitudeGain = 0.0f;
    float m_frequencyGain = 1.0f;
    double m_cycles = 0.0;  // noise time, in cycles of the slowest wave
    std::array<float, kChannels * kWaves> m_phases{};  // radians
};

}  // namespace quodra
