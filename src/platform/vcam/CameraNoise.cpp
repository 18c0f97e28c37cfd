#include "platform/vcam/CameraNoise.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace quodra {
namespace {

// Ratios with no small common multiple, so the sum never visibly repeats.
constexpr std::array<float, 3> kRatios{1.0f, 2.17f, 4.73f};
constexpr std::array<float, 3> kWeights{1.0f, 0.5f, 0.25f};
constexpr float kWeightSum = 1.75f;

// Each noise wobbles its own way, and the same way on every run (splitmix64).
std::uint64_t NextSeed() {
    static std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

CameraNoise::CameraNoise() {
    std::uint64_t bits = NextSeed();
    for (std::size_t i = 0; i < m_phases.size(); ++i) {
        if (i % 4 == 0 && i > 0) bits = NextSeed();
        const auto sixteen = static_cast<float>((bits >> (16 * (i % 4))) & 0xFFFFu);
        m_phases[i] = sixteen / 65536.0f * 2.0f * std::numbers::pi_v<float>;
    }
}

bool CameraNoise::CheckedGain(const char* what, float gain) {
    if (gain >= 0.0f && std::isfinite(gain)) return true;
    Log::Warning(std::string("Camera noise: ") + what + " gain " + std::to_string(gain) +
                 " is not 0 or more; keeping the previous one");
    return false;
}

void CameraNoise::SetAmplitudeGain(float gain) {
    if (CheckedGain("amplitude", gain)) m_amplitudeGain = gain;
}

void CameraNoise::SetFrequencyGain(float gain) {
    if (CheckedGain("frequency", gain)) m_frequencyGain = gain;
}

float CameraNoise::Channel(int channel) const {
    const double turn = 2.0 * std::numbers::pi;
    float sum = 0.0f;
    for (int k = 0; k < kWaves; ++k) {
        const std::size_t wave = static_cast<std::size_t>(k);
        const float phase = m_phases[static_cast<std::size_t>(channel * kWaves + k)];
        sum += kWeights[wave] * static_cast<float>(std::sin(turn * m_cycles * kRatios[wave] + phase));
    }
    return sum / kWeightSum;
}

Vector3 CameraNoise::PositionOffset() const {
    if (m_amplitudeGain == 0.0f) return {};
    const Vector3& a = m_profile.positionAmplitude;
    return Vector3{a.x * Channel(0), a.y * Channel(1), a.z * Channel(2)} * m_amplitudeGain;
}

float CameraNoise::RotationOffset() const {
    if (m_amplitudeGain == 0.0f) return 0.0f;
    return m_profile.rotationAmplitude * Channel(3) * m_amplitudeGain;
}

void CameraNoise::Advance(double seconds) {
    if (!(seconds > 0.0)) return;
    m_cycles += seconds * m_profile.frequency * m_frequencyGain;
    // Kept small so that the sines stay precise over a long session; 1e5 cycles is a
    // whole number of cycles of every wave, so the wrap is seamless.
    m_cycles = std::fmod(m_cycles, 1.0e5);
}

void CameraNoise::Update() {
    Advance(Time::DeltaTime());
    GetGameObject().GetRuntime().KeepAwake();  // it moves the view every frame
}

}  // namespace quodra
