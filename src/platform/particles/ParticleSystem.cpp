/*
 * Emits, moves and removes the particles of one effect, in a pool reserved when the system is
 * made. Update passes the frame time to Simulate, where Advance first moves what lives and then
 * emits along the cycle; the stop action is considered last. Play and Stop add and remove no
 * particles themselves, so a stopped system goes on until its last particle has died. All random
 * choices draw on one generator state, so the number and order of draws decide what a given seed
 * looks like.
 */
#include "platform/particles/ParticleSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/particles/SparkleTexture.h"
#include "platform/particles/UiParticleRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quodra {
namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
// A frame longer than this many cycles (a long hitch) runs only this many.
constexpr int kMaxCyclesPerStep = 64;

// Calls visit on every enabled system below `t` on active objects, depth first, until it
// returns true; walks the hierarchy in place so that it allocates nothing.
template <class Visit>
bool AnyBelow(const Transform& t, Visit& visit) {
    for (Transform* childTransform : t.Children()) {
        GameObject& child = childTransform->GetGameObject();
        // An inactive child hides everything under it, as the walk does not go into it. A disabled
        // system is passed over alone, and objects below it are still visited.
        if (!child.IsAlive() || !child.ActiveInHierarchy()) continue;
        for (const auto& component : child.Components()) {
            auto* system = dynamic_cast<ParticleSystem*>(component.get());
            if (system && system->IsAlive() && system->Enabled() && visit(*system)) return true;
        }
        if (AnyBelow(*childTransform, visit)) return true;
    }
    return false;
}

// The seeds of the systems of one runtime that ask for none: each gets its own sequence,
// and a run of the game (or a test) sees the same sequences every time.
class SeedSource {
public:
    std::uint32_t Next() {
        // Spread consecutive systems apart; never 0, which xorshift cannot leave.
        const std::uint32_t seed = (++m_counter) * 0x9E3779B9u ^ 0x7F4A7C15u;
        return seed ? seed : 1u;
    }

private:
    std::uint32_t m_counter = 0;
};

}  // namespace

ParticleSystem::ParticleSystem(ParticleSettings settings) : m_settings(std::move(settings)) {
    // Cleared before the check, so that a bad value in a child's settings does not make this
    // system unusable.
    m_settings.children.clear();  // child systems live on child objects (ParticleTemplate builds them)
    if (std::optional<std::string> problem = m_settings.Problem()) {
        Log::Warning("[Particles] A particle system was given unusable settings (" + *problem +
                     "); it shows nothing");
        m_valid = false;
        return;
    }
    // The capacity is the limit that EmitNow and SetParticles test before adding. It stays when
    // particles die or are cleared, so push_back never reallocates.
    m_particles.reserve(static_cast<std::size_t>(m_settings.maxParticles));
    if (m_settings.seed) m_random = m_settings.seed;
}

void ParticleSystem::Awake() {
    // The seed source is reached through the object's runtime, so a system without its own seed
    // gets one here and not in the constructor.
    if (m_valid && !m_settings.seed) m_random = GetGameObject().GetRuntime().FindOrInstall<SeedSource>().Next();
    if (m_settings.playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    Runtime& runtime = GetGameObject().GetRuntime();
    Simulate(static_cast<float>(runtime.Clock().deltaTime));
    if (m_emitting || !m_particles.empty()) runtime.KeepAwake();
}

void ParticleSystem::Play(bool withChildren) {
    if (m_valid) {
        // A system that is already emitting keeps its place in the cycle; otherwise the cycle
        // starts at 0, without any leftover fraction of a particle.
        if (!m_emitting) {
            m_time = 0.0f;
            m_rateCarry = 0.0f;
            m_emitting = true;
        }
        // Arms the stop action again for each Play. A system that has only had Emit called on it
        // never gets here, so its object is left alone.
        m_played = true;
        m_stopActionDone = false;
    }
    if (!withChildren) return;
    auto play = [](ParticleSystem& s) {
        // AnyBelow walks the deeper levels itself, hence the false; returning false keeps the walk
        // going. Stop and Clear do the same.
        s.Play(false);
        return false;
    };
    AnyBelow(GetTransform(), play);
}

void ParticleSystem::Stop(bool withChildren) {
    m_emitting = false;
    if (!withChildren) return;
    auto stop = [](ParticleSystem& s) {
        s.Stop(false);
        return false;
    };
    AnyBelow(GetTransform(), stop);
}

void ParticleSystem::Clear(bool withChildren) {
    m_particles.clear();
    if (!withChildren) return;
    auto clear = [](ParticleSystem& s) {
        s.Clear(false);
        return false;
    };
    AnyBelow(GetTransform(), clear);
}

bool ParticleSystem::IsEffectAlive(bool withChildren) const {
    if (m_emitting || !m_particles.empty()) return true;
    if (!withChildren) return false;
    auto alive = [](ParticleSystem& s) { return s.IsEffectAlive(false); };
    return AnyBelow(GetTransform(), alive);
}

void ParticleSystem::Emit(int count) {
    if (!m_valid || count <= 0) return;
    const bool world = m_settings.simulationSpace == ParticleSimulationSpace::World;
    EmitNow(count, world ? SimulationToWorld() : Affine2::Identity(), world ? GetTransform().Position().z : 0.0f);
}

void ParticleSystem::Simulate(float seconds) {
    if (!m_valid) return;
    if (!(seconds > 0.0f)) seconds = 0.0f;  // also NaN
    // The most emission Advance runs in one call, so an infinite step becomes a finite one without
    // losing any.
    if (!std::isfinite(seconds)) seconds = m_settings.duration * kMaxCyclesPerStep;
    Advance(seconds);
    RunStopActionIfFinished();
}

void ParticleSystem::Advance(float dt) {
    const bool world = m_settings.simulationSpace == ParticleSimulationSpace::World;
    const Affine2 toWorld = world ? SimulationToWorld() : Affine2::Identity();

    // Move what lives, keeping the order, and drop what has run out of life.
    if (!m_particles.empty() && dt > 0.0f) {
        // World particles move in world units, so gravity takes on the object's scale, but not its
        // turn: it pulls towards the world's -y.
        const float fall = m_settings.gravity * (world ? toWorld.MeanScale() : 1.0f) * dt;
        // Exponential decay does not depend on how time is divided: with drag 2, one step of 0.5 s
        // keeps exp(-1), about 0.37 of the speed, as do two steps of 0.25 s.
        const float keep = m_settings.drag > 0.0f ? std::exp(-m_settings.drag * dt) : 1.0f;
        // Survivors are copied down over the dead. As kept never passes i, nothing is overwritten
        // before it has been read.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_particles.size(); ++i) {
            Particle p = m_particles[i];
            p.remainingLifetime -= dt;
            if (!(p.remainingLifetime > 0.0f)) continue;  // NaN written back dies too
            p.velocity.y -= fall;
            p.velocity = p.velocity * keep;
            p.position += p.velocity * dt;
            p.rotation += p.rotationSpeed * dt;
            m_particles[kept++] = p;
        }
        m_particles.resize(kept);
    }

    // Emission follows movement, so new particles begin with their full lifetime and first move in
    // the next step.
    if (!m_emitting || dt <= 0.0f) return;
    const float worldZ = world ? GetTransform().Position().z : 0.0f;
    const float duration = m_settings.duration;
    float left = std::min(dt, duration * kMaxCyclesPerStep);
    while (left > 0.0f && m_emitting) {
        const float from = m_time;
        // A pass ends at the cycle's end at the latest. With duration 1, m_time 0.75 and 0.5 s
        // left, a looping system runs 0.25 s to the end and 0.25 s from 0.
        const float step = std::min(left, duration - from);
        const float to = from + step;
        const bool cycleEnds = to >= duration;

        m_rateCarry += m_settings.rateOverTime * step;
        // The fraction is carried over: at 10 per second and steps of 0.25 s, 2.5 emits 2 and
        // leaves 0.5, then 3.0 emits 3.
        const float whole = std::floor(m_rateCarry);
        m_rateCarry -= whole;
        // Limited while still a float, since converting one too large for an int is undefined.
        EmitNow(static_cast<int>(std::min(whole, static_cast<float>(m_settings.maxParticles))), toWorld, worldZ);
        // The window includes its start but not its end, so a burst on the border of two steps
        // goes off once, in the second.
        for (const ParticleBurst& burst : m_settings.bursts) {
            // A burst at the very end of the cycle still goes off.
            if (burst.time >= from && (burst.time < to || (cycleEnds && burst.time <= duration)))
                EmitNow(static_cast<int>(std::lround(burst.count.Sample(Random01()))), toWorld, worldZ);
        }

        left -= step;
        m_time = to;
        if (cycleEnds) {
            if (m_settings.looping) {
                m_time = 0.0f;
            } else {
                m_time = duration;
                m_emitting = false;
            }
        }
        if (step <= 0.0f && !cycleEnds) break;  // cannot happen with a positive duration; never spin
    }
}

void ParticleSystem::EmitNow(int count, const Affine2& toWorld, float worldZ) {
    const int room = static_cast<int>(m_particles.capacity() - m_particles.size());
    count = std::min(count, room);
    if (count <= 0) return;
    const bool world = m_settings.simulationSpace == ParticleSimulationSpace::World;
    const ParticleShape& shape = m_settings.shape;
    const float worldScale = world ? toWorld.MeanScale() : 1.0f;
    const float worldTurn = world ? std::atan2(toWorld.b, toWorld.a) * kDegrees : 0.0f;
    for (int i = 0; i < count; ++i) {
        Vector2 from;
        float heading = 0.0f;  // radians from +x
        switch (shape.type) {
            case ParticleShapeType::Point:
                heading = 2.0f * std::numbers::pi_v<float> * Random01();
                break;
            case ParticleShapeType::Circle: {
                heading = 2.0f * std::numbers::pi_v<float> * Random01();
                // Outer rings are larger, so the root pushes particles outwards: a draw of 0.25
                // gives half the radius, and that inner disc holds a quarter of the area.
                const float distance = shape.radius * std::sqrt(Random01());  // even over the disc
                from = Vector2{std::cos(heading), std::sin(heading)} * distance;
                break;
            }
            case ParticleShapeType::Cone: {
                const float axis = shape.direction * kRadians;
                const float across = 2.0f * Random01() - 1.0f;  // -1 left end .. 1 right end
                // For direction 90 this is (1, 0); a particle from the right end with angle 25
                // then heads for 90 - 25 = 65 degrees, leaning outwards.
                const Vector2 right{std::sin(axis), -std::cos(axis)};
                from = right * (across * shape.radius);
                // Without a line, across moves nothing, so the lean gets a draw of its own.
                const float lean = shape.radius > 0.0f ? across : 2.0f * Random01() - 1.0f;
                heading = axis - lean * shape.angle * kRadians;
                break;
            }
        }
        Particle p;
        const float speed = m_settings.startSpeed.Sample(Random01());
        Vector2 velocity = Vector2{std::cos(heading), std::sin(heading)} * speed;
        p.startLifetime = m_settings.startLifetime.Sample(Random01());
        p.remainingLifetime = p.startLifetime;
        p.startSize = m_settings.startSize.Sample(Random01());
        p.rotation = m_settings.startRotation.Sample(Random01());
        p.rotationSpeed = m_settings.rotationSpeed.Sample(Random01());
        p.startColor = m_settings.startColor.Sample(Random01());
        // Reads the state without advancing it, so storing the seed costs no draw.
        p.randomSeed = m_random;
        // World particles are later drawn without the object's transform, so its scale and turn
        // must go into them now, at birth.
        if (world) {
            from = toWorld.Apply(from);
            velocity = toWorld.ApplyLinear(velocity);
            p.startSize *= worldScale;
            p.rotation += worldTurn;
        }
        p.position = Vector3{from.x, from.y, worldZ};
        p.velocity = Vector3{velocity.x, velocity.y, 0.0f};
        m_particles.push_back(p);
    }
}

void ParticleSystem::RunStopActionIfFinished() {
    if (!m_played || m_stopActionDone || m_emitting || !m_particles.empty()) return;
    if (m_settings.stopAction == ParticleStopAction::None) return;
    if (IsEffectAlive(true)) return;  // a child system is still showing
    // Set before acting, so that later steps do not repeat the action until the next Play.
    m_stopActionDone = true;
    GameObject& object = GetGameObject();
    if (m_settings.stopAction == ParticleStopAction::Destroy)
        object.GetRuntime().Destroy(object);
    else
        object.SetActive(false);
}

// Copies from the front, so an index here fits the same index in SetParticles as long as nothing
// is removed in between.
std::size_t ParticleSystem::GetParticles(std::span<Particle> out) const {
    const std::size_t n = std::min(out.size(), m_particles.size());
    std::copy_n(m_particles.begin(), n, out.begin());
    return n;
}

// With 10 live and 4 given, the first 4 are replaced and the other 6 stay. Extra ones are appended
// until the pool is full, and the rest are ignored.
void ParticleSystem::SetParticles(std::span<const Particle> particles) {
    const std::size_t live = m_particles.size();
    for (std::size_t i = 0; i < particles.size(); ++i) {
        if (i < live)
            m_particles[i] = particles[i];
        else if (m_particles.size() < m_particles.capacity())
            m_particles.push_back(particles[i]);
        else
            break;
    }
    // Done after the loop, because removing particles during it would shift the indices being
    // matched.
    RemoveDead();
}

void ParticleSystem::RemoveDead() {
    std::erase_if(m_particles, [](const Particle& p) { return !(p.remainingLifetime > 0.0f); });
}

Affine2 ParticleSystem::SimulationToWorld() const {
    const Affine2 world = Affine2::World(GetTransform());
    // Inside the UI a simulation unit is not a canvas unit, so what EmitNow takes into the world
    // needs this scale too.
    if (const UiParticleRenderer* ui = GetComponent<UiParticleRenderer>()) return world * Affine2::Scale(ui->Scale(), ui->Scale());
    return world;
}

const Texture& ParticleSystem::GetTexture() const {
    return m_settings.texture ? *m_settings.texture : *SparkleTexture::Get();
}

float ParticleSystem::Random01() {
    // xorshift32: fast, and the same sequence everywhere for a given seed.
    std::uint32_t x = m_random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_random = x;
    // The upper 24 bits fit a float exactly, so the result runs from 0 to 16777215/16777216 and
    // never reaches 1.
    return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

}  // namespace quodra
