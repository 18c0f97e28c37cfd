/*
 * Checks haptic requests, sends them to the output device and times what cannot be sent at once. A
 * request passes the common refusals, then goes through Send; later pulses of a pattern wait in
 * the HapticPlayer of the current Runtime, whose Step sends them as frames reach their time. The
 * device, the on/off switch and the statistics are shared by the whole process, while pending
 * pulses and the continuous haptic belong to one Runtime. A new signal replaces what the device
 * plays, so the player also resumes a continuous haptic after a shorter one cut into it.
 */
#include "platform/haptics/Haptics.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/haptics/HapticPattern.h"
#include "platform/haptics/SdlHapticDevice.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quodra {
namespace {

// The length of a Transient, whose caller gives no duration.
constexpr double kTransientSeconds = 0.03;
// Frame times are sums of steps; a pulse due "now" must not wait a frame for rounding.
constexpr double kTimeTolerance = 1e-9;

// Which controllers join the device's own vibration: by default none, and -1 means all of them
// once controllers is set.
struct Route {
    bool controllers = false;
    int controller = -1;
};

struct Output {
    bool chosen = false;  // UseDevice was called, or the SDL device was opened
    std::shared_ptr<HapticDevice> device;
    bool active = true;
    HapticStats stats;
};

Output& Out() {
    static Output output;
    return output;
}

bool OwnerHolds(const Ref<GameObject>& owner) { return owner && owner->ActiveInHierarchy(); }

// Sends to the device and, when routed there, to the controllers. True if any took it.
bool Send(const HapticSignal& signal, const Route& route) {
    // May open the SDL device, if none has been chosen yet.
    HapticDevice* device = Haptics::Device();
    if (!device || !device->CanVibrate()) return false;
    bool sent = device->Play(signal);
    // RumbleControllers stands left of the || so that it is called even when the device has
    // already taken the signal.
    if (route.controllers) sent = device->RumbleControllers(signal, route.controller) || sent;
    // Counts signals, not outputs: one taken by both the device and the controllers adds 1.
    if (sent) ++Out().stats.sent;
    return sent;
}

// Always answers false, so a refused request can count itself and return in one statement.
bool Drop() {
    ++Out().stats.dropped;
    return false;
}

// The timing of one Runtime: pattern pulses still to come and the continuous haptic.
// A module of the runtime, installed on first use.
class HapticPlayer {
public:
    explicit HapticPlayer(Runtime& runtime) : m_runtime(runtime) {
        runtime.AddSystem(FramePhase::LateUpdate, [this] { Step(); }, this);
    }

    // Real time, so pausing or slowing the game does not stretch a pattern.
    double Now() const { return m_runtime.Clock().realTime; }

    void Queue(double at, const HapticSignal& signal, const Route& route) { m_pending.push_back({at, signal, route}); }
    // Called after a signal other than the continuous one was sent. The device has dropped the
    // continuous haptic for it, so that one is flagged for Step to resume. The maximum keeps a
    // short tap from shortening the wait for a longer pulse.
    void MarkBusy(double until) {
        m_busyUntil = std::max(m_busyUntil, until);
        if (m_continuous) m_continuous->interrupted = true;
    }

    void StartContinuous(const HapticSignal& signal, const Route& route, GameObject* owner) {
        // hasOwner remembers that an owner was given, so Step does not take a haptic started
        // without one for a haptic whose owner is gone. The end is fixed here and does not move
        // when the haptic is interrupted.
        m_continuous = Continuous{signal, route, Now() + signal.seconds, Ref<GameObject>(owner), owner != nullptr, false};
    }
    void ForgetContinuous() { m_continuous.reset(); }
    bool ContinuousRunning() const { return m_continuous && Now() + kTimeTolerance < m_continuous->end; }

    void Clear() {
        m_pending.clear();
        m_continuous.reset();
        m_busyUntil = 0.0;
    }

    void Step() {
        if (!m_pending.empty() || m_continuous) m_runtime.KeepAwake();  // pulses are timed by the frames
        const double now = Now();
        if (m_continuous) {
            Continuous& c = *m_continuous;
            // Only the record is dropped at the end: the signal was sent with its own duration, so
            // no Stop is needed. This check comes before the resume below, which can therefore
            // count on some time being left.
            if (now + kTimeTolerance >= c.end) {
                m_continuous.reset();
            } else if (c.hasOwner && !OwnerHolds(c.owner)) {
                if (HapticDevice* device = Haptics::Device()) {
                    device->Stop();
                    if (c.route.controllers) device->StopControllers(c.route.controller);
                }
                m_continuous.reset();
            }
        }
        // Sent in order; a pulse may be queued by a caller of Play during the walk.
        std::vector<Pending> due;
        // Due pulses are taken out of m_pending before any is sent, so the sending loop does not
        // walk a list that may grow.
        std::erase_if(m_pending, [&](const Pending& p) {
            if (p.at > now + kTimeTolerance) return false;
            due.push_back(p);
            return true;
        });
        // Patterns started at different moments can interleave in the queue, so it is not ordered
        // by time. The stable sort keeps pulses due at the same time in the order they were
        // queued.
        std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.at < b.at; });
        for (const Pending& pulse : due) {
            // Counted from now, not from pulse.at, because the pulse starts on this frame, which
            // may be later than planned.
            if (Send(pulse.signal, pulse.route)) MarkBusy(now + pulse.signal.seconds);
        }
        // Resumes the continuous haptic for what is left of it. A 2 s haptic started at 10.0 ends
        // at 12.0; a 0.03 s tap at 10.5 keeps the device busy until 10.53, and a frame at 10.54
        // sends the remaining 1.46 s.
        if (m_continuous && m_continuous->interrupted && now + kTimeTolerance >= m_busyUntil) {
            Continuous& c = *m_continuous;
            c.interrupted = false;
            HapticSignal rest = c.signal;
            rest.seconds = c.end - now;
            Send(rest, c.route);
        }
    }

private:
    struct Pending {
        double at;
        HapticSignal signal;
        Route route;
    };
    struct Continuous {
        HapticSignal signal;
        Route route;
        double end;
        Ref<GameObject> owner;
        bool hasOwner;
        bool interrupted;
    };

    Runtime& m_runtime;
    std::vector<Pending> m_pending;
    std::optional<Continuous> m_continuous;
    double m_busyUntil = 0.0;
};

// Installs the player if the Runtime has none yet, and answers null without a Runtime. Calls that
// only cancel or ask use Find instead, so they do not install one.
HapticPlayer* CurrentPlayer() {
    Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? &runtime->FindOrInstall<HapticPlayer>() : nullptr;
}

Route RouteOf(const HapticOptions& options) { return {options.controllerRumble, options.controller}; }

// Common refusals of every request: the switch, the device and the owner.
bool Refused(const HapticOptions& options) {
    // Tested first, so a request made while haptics are off does not open the SDL device.
    if (!Out().active) return true;
    HapticDevice* device = Haptics::Device();
    if (!device || !device->CanVibrate()) return true;
    if (options.owner && !options.owner->ActiveInHierarchy()) return true;
    return false;
}

std::optional<float> Unit(const char* request, const char* name, float value) {
    // Must come before the range test: comparisons with NaN are false, so it would pass as being
    // within 0-1.
    if (std::isnan(value)) {
        Log::Warning(std::string("Haptics: ") + request + ": " + name + " is not a number; not played");
        return std::nullopt;
    }
    if (value < 0.0f || value > 1.0f) {
        const float clamped = std::clamp(value, 0.0f, 1.0f);
        Log::Warning(std::string("Haptics: ") + request + " " + name + " " + std::to_string(value) +
                     " is outside 0-1; using " + std::to_string(clamped));
        return clamped;
    }
    return value;
}

std::optional<HapticSignal> Checked(const char* request, float intensity, float sharpness, double seconds) {
    // Both values are checked before either can refuse, so one call logs the problems of both.
    const std::optional<float> i = Unit(request, "intensity", intensity);
    const std::optional<float> s = Unit(request, "sharpness", sharpness);
    if (!i || !s) return std::nullopt;
    // Written as a negation so that NaN is refused along with zero and negative times; isfinite
    // then refuses infinity.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        Log::Warning(std::string("Haptics: ") + request + " duration " + std::to_string(seconds) +
                     " s is not a positive time; not played");
        return std::nullopt;
    }
    return HapticSignal{*i, *s, seconds};
}

// Sends pulses that start at 0 at once and queues the others. Success played at 5.0 s sends its
// first pulse now and queues the second for 5.11 s. The result tells only whether a pulse was
// taken now.
bool PlayPattern(const HapticPattern& pattern, const Route& route) {
    const auto& pulses = pattern.Pulses();
    if (pulses.empty()) return Drop();
    HapticPlayer* player = CurrentPlayer();
    const double now = player ? player->Now() : 0.0;
    bool sent = false;
    for (const HapticPulse& pulse : pulses) {
        if (pulse.startSeconds <= 0.0) {
            // A refused pulse does not end the loop; later ones are still queued.
            if (!Send(pulse.signal, route)) continue;
            sent = true;
            if (player) player->MarkBusy(now + pulse.signal.seconds);
        } else if (player) {
            player->Queue(now + pulse.startSeconds, pulse.signal, route);
        }
        // Without a runtime nothing times the later pulses: only the first is felt.
    }
    return sent ? true : Drop();
}

}  // namespace

bool Haptics::SupportsHaptics() {
    // Every output SDL offers (rumble of a haptic device or a controller) takes a strength.
    return CanVibrate();
}

bool Haptics::CanVibrate() {
    HapticDevice* device = Device();
    return device && device->CanVibrate();
}

void Haptics::SetActive(bool active) {
    Output& out = Out();
    if (out.active == active) return;
    out.active = active;
    if (active) return;
    // The player is cleared before the device is stopped, so no pending pulse or resumed haptic
    // follows the stop.
    if (Runtime* runtime = Runtime::CurrentOrNull())
        if (HapticPlayer* player = runtime->Find<HapticPlayer>()) player->Clear();
    // Reads the stored device rather than calling Device(), so switching haptics off does not open
    // one.
    if (HapticDevice* device = out.device.get(); device && device->CanVibrate()) {
        device->Stop();
        device->StopControllers(-1);
    }
}

bool Haptics::IsActive() { return Out().active; }

bool Haptics::Play(HapticType type, const HapticOptions& options) {
    if (Refused(options)) return Drop();
    return PlayPattern(HapticPattern::For(type), RouteOf(options));
}

bool Haptics::Vibrate() {
    if (Refused({})) return Drop();
    return PlayPattern(HapticPattern::Vibration(), {});
}

bool Haptics::Transient(float intensity, float sharpness, const HapticOptions& options) {
    // The values are checked before the refusals, so bad arguments are logged even while haptics
    // are off.
    const std::optional<HapticSignal> signal = Checked("transient haptic", intensity, sharpness, kTransientSeconds);
    if (!signal || Refused(options)) return Drop();
    const bool sent = Send(*signal, RouteOf(options));
    if (HapticPlayer* player = CurrentPlayer(); player && sent) player->MarkBusy(player->Now() + signal->seconds);
    return sent ? true : Drop();
}

bool Haptics::StartContinuous(float intensity, float sharpness, double seconds, const HapticOptions& options) {
    const std::optional<HapticSignal> signal = Checked("continuous haptic", intensity, sharpness, seconds);
    if (!signal || Refused(options)) return Drop();
    const Route route = RouteOf(options);
    // On failure the player is left alone, so an earlier continuous haptic keeps its record.
    if (!Send(*signal, route)) return Drop();
    if (HapticPlayer* player = CurrentPlayer()) player->StartContinuous(*signal, route, options.owner);
    return true;
}

// Stops whatever the device is playing, not just the continuous haptic, but pattern pulses still
// queued stay queued.
void Haptics::StopContinuous(bool controllerRumble) {
    if (Runtime* runtime = Runtime::CurrentOrNull())
        if (HapticPlayer* player = runtime->Find<HapticPlayer>()) player->ForgetContinuous();
    HapticDevice* device = Out().device.get();
    if (!device || !device->CanVibrate()) return;
    device->Stop();
    if (controllerRumble) device->StopControllers(-1);
}

bool Haptics::ContinuousRunning() {
    Runtime* runtime = Runtime::CurrentOrNull();
    HapticPlayer* player = runtime ? runtime->Find<HapticPlayer>() : nullptr;
    return player && player->ContinuousRunning();
}

void Haptics::UseDevice(std::shared_ptr<HapticDevice> device) {
    Output& out = Out();
    // Pulses timed for the old device are dropped, so they do not play on the new one.
    if (Runtime* runtime = Runtime::CurrentOrNull())
        if (HapticPlayer* player = runtime->Find<HapticPlayer>()) player->Clear();
    out.device = std::move(device);
    // Set even for a null device: null then means no haptics, and Device() does not open the SDL
    // one in its place.
    out.chosen = true;
}

HapticDevice* Haptics::Device() {
    Output& out = Out();
    if (!out.chosen) {
        out.chosen = true;
        out.device = SdlHapticDevice::Open();
        // Open has to return an object even when nothing can vibrate, since it is used here
        // without a null test.
        Log::Info(out.device->CanVibrate() ? "Haptics: vibrating through " + out.device->Name()
                                           : std::string("Haptics: nothing on this device can vibrate"));
    }
    return out.device.get();
}

HapticStats Haptics::Stats() { return Out().stats; }

void Haptics::ResetStats() { Out().stats = {}; }

}  // namespace quodra
