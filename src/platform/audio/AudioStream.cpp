/*
 * Plays a clip from its file while only a ring of decoded stereo frames is held. RestartLocked
 * posts where and at what pitch to play; Fill, on the producing side, picks that up, repositions
 * the reader and writes frames into the ring; Peek, Consume and CopyNext take them out for the
 * mix. At normal pitch the clip's decoded head plays first and covers the time until the ring is
 * ready. m_read and m_written count frames since the restart and are reduced modulo RingFrames
 * only to find a slot. Ring frames count only once m_served equals m_wanted.
 */
#include "platform/audio/AudioStream.h"

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFileReader.h"
#include "platform/audio/AudioStreamer.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace quodra {
namespace {

constexpr std::size_t kWindowFrames = 4096;  // source frames held for resampling

}  // namespace

// A new stream is silent until RestartLocked posts its first request: before that Fill sees
// generation 0 and returns.
std::shared_ptr<AudioStream> AudioStream::Create(std::shared_ptr<AudioClip> clip) {
    std::shared_ptr<AudioStream> stream(new AudioStream(std::move(clip)));
    AudioStreamer::Get().Add(stream);
    return stream;
}

AudioStream::AudioStream(std::shared_ptr<AudioClip> clip)
    : m_clip(std::move(clip)), m_ring(new std::int16_t[RingFrames * kAudioChannels]) {}

AudioStream::~AudioStream() = default;

// The window counts only once a pitch other than 1 has made SourceFrames allocate it. The clip's
// head is not included.
std::size_t AudioStream::HeldBytes() const {
    return (RingFrames * kAudioChannels + m_window.capacity()) * sizeof(std::int16_t);
}

// m_headAt, m_headEnd and m_wanted are plain fields that Peek and CopyNext read too, so the caller
// must hold the lock that keeps the mix out.
void AudioStream::RestartLocked(std::size_t from, float pitch) {
    const std::size_t head = m_clip->Head().size() / kAudioChannels;
    // The head holds samples at normal pitch only. With a head of 24000 frames and from = 1000,
    // the mix plays 1000 to 23999 from the head while the ring is filled from 24000 on.
    if (pitch == 1.0f && from < head) {
        m_headAt = from;
        m_headEnd = head;
        from = head;
    } else {
        m_headAt = 0;
        m_headEnd = 0;
    }
    // The main thread is the only writer: an odd count tells the producer to read again.
    const std::uint32_t count = m_requestCount.load(std::memory_order_relaxed);
    m_requestCount.store(count + 1, std::memory_order_relaxed);
    // Keeps the odd count ahead of the new fields: a reader that sees one of them also finds the
    // count changed and tries again.
    std::atomic_thread_fence(std::memory_order_release);
    m_requestFrom.store(from, std::memory_order_relaxed);
    m_requestPitch.store(pitch, std::memory_order_relaxed);
    m_requestCount.store(count + 2, std::memory_order_release);
    // Each request raises the count by 2, so the first one becomes generation 1. Changing m_wanted
    // shuts the old ring contents off from the mix at once.
    m_wanted = (count + 2) / 2;
}

// Returns a position and pitch that belong together: it retries while the count is odd or when it
// changed during the reads. Neither side takes a lock for this.
AudioStream::Request AudioStream::ReadRequest() const {
    while (true) {
        const std::uint32_t before = m_requestCount.load(std::memory_order_acquire);
        if (before % 2 != 0) {
            std::this_thread::yield();
            continue;
        }
        Request request;
        request.from = static_cast<std::size_t>(m_requestFrom.load(std::memory_order_relaxed));
        request.pitch = m_requestPitch.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_requestCount.load(std::memory_order_relaxed) != before) continue;
        request.generation = before / 2;
        return request;
    }
}

// Returns one contiguous run without consuming it. It can be shorter than wanted where the head or
// the ring's storage ends, so a caller asks again after Consume; 0 means that nothing is ready.
std::size_t AudioStream::Peek(const std::int16_t*& data, std::size_t wanted) const {
    if (m_headAt < m_headEnd) {
        data = m_clip->Head().data() + m_headAt * kAudioChannels;
        return std::min(wanted, m_headEnd - m_headAt);
    }
    if (m_served.load(std::memory_order_acquire) != m_wanted) return 0;
    const std::uint64_t read = m_read.load(std::memory_order_relaxed);
    const std::uint64_t written = m_written.load(std::memory_order_acquire);
    const auto at = static_cast<std::size_t>(read % RingFrames);
    data = m_ring.get() + at * kAudioChannels;
    return std::min({static_cast<std::size_t>(written - read), RingFrames - at, wanted});
}

// frames must not exceed what the last Peek returned, since the run may not cross from the head
// into the ring. The release store lets the producer reuse those slots only after the mix has read
// them.
void AudioStream::Consume(std::size_t frames) {
    if (m_headAt < m_headEnd) {
        m_headAt += frames;
        return;
    }
    m_read.store(m_read.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

// Copies upcoming frames across both seams, head to ring and ring end to ring start, and leaves
// the position alone. It returns fewer when the ring holds fewer or its restart is not served yet.
std::size_t AudioStream::CopyNext(std::int16_t* out, std::size_t frames) const {
    std::size_t copied = 0;
    if (m_headAt < m_headEnd) {
        copied = std::min(frames, m_headEnd - m_headAt);
        std::memcpy(out, m_clip->Head().data() + m_headAt * kAudioChannels,
                    copied * kAudioChannels * sizeof(std::int16_t));
        if (copied == frames) return copied;
    }
    if (m_served.load(std::memory_order_acquire) != m_wanted) return copied;
    std::uint64_t read = m_read.load(std::memory_order_relaxed);
    const std::uint64_t written = m_written.load(std::memory_order_acquire);
    while (copied < frames && read < written) {
        const auto at = static_cast<std::size_t>(read % RingFrames);
        const std::size_t run =
            std::min({frames - copied, static_cast<std::size_t>(written - read), RingFrames - at});
        std::memcpy(out + copied * kAudioChannels, m_ring.get() + at * kAudioChannels,
                    run * kAudioChannels * sizeof(std::int16_t));
        copied += run;
        read += run;
    }
    return copied;
}

// The lock keeps two threads from producing into one ring; the mix never waits for it. Samples are
// written first, then m_written, then m_served, so the mix never sees a count before its frames.
void AudioStream::Fill(std::size_t ahead) {
    std::lock_guard lock(m_fill);
    const Request request = ReadRequest();
    if (request.generation == 0) return;  // never started
    const bool fresh = request.generation != m_serving;
    if (fresh) Restart(request);
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    // With 5000 written, 3000 read and ahead = 4096, 2000 frames are held and 2096 are produced.
    const std::uint64_t held = written - m_read.load(std::memory_order_acquire);
    const std::size_t target = std::min(ahead, RingFrames);
    if (held < target) {
        const std::size_t frames = target - static_cast<std::size_t>(held);
        const auto at = static_cast<std::size_t>(written % RingFrames);
        // Free space that runs past the end of the storage is filled in two parts, the second from
        // slot 0.
        const std::size_t first = std::min(frames, RingFrames - at);
        Produce(m_ring.get() + at * kAudioChannels, first);
        if (frames > first) Produce(m_ring.get(), frames - first);
        m_written.store(written + frames, std::memory_order_release);
    }
    // Published last, so that the mix finds the reset counters and the first frames together. If a
    // newer request arrived meanwhile, this generation no longer matches m_wanted and the mix
    // waits for the next Fill.
    if (fresh) m_served.store(m_serving, std::memory_order_release);
}

void AudioStream::Restart(const Request& request) {
    // The mix reads nothing of this stream until m_served names this restart.
    m_read.store(0, std::memory_order_relaxed);
    m_written.store(0, std::memory_order_relaxed);
    m_serving = request.generation;
    m_pitch = request.pitch;
    m_lap = AudioClip::FramesAtPitch(m_clip->Frames(), m_pitch);
    // m_lap and m_lapAt count output frames at the chosen pitch. The remainder wraps a start at or
    // past the end: when the head holds the whole clip, from equals m_lap and the ring begins
    // again at 0.
    m_lapAt = m_lap > 0 ? request.from % m_lap : 0;
    // An empty window makes SourceFrames seek on its first call, which is why only normal pitch
    // needs the seek below.
    m_windowFrames = 0;
    // A broken stream still takes on the new generation, so it delivers silence and the mix does
    // not wait for it.
    if (m_broken) return;
    std::string why;
    if (!m_reader) {
        m_reader = AudioFileReader::Open(m_clip->File(), why);
        if (!m_reader) return Failed(why);
        if (!m_reader->Streamable() || m_reader->Frames() != m_clip->Frames())
            return Failed("the file changed since it was loaded");
    }
    if (m_pitch == 1.0f && !m_reader->Seek(m_lapAt, why)) Failed(why);
}

// Always fills all the frames asked for. At the end of the clip it goes on from the start, so the
// ring already holds the next lap.
void AudioStream::Produce(std::int16_t* out, std::size_t frames) {
    if (m_pitch != 1.0f) return ProduceAtPitch(out, frames);
    while (frames > 0) {
        if (m_lapAt >= m_lap) {
            m_lapAt = 0;
            std::string why;
            if (!m_broken && !m_reader->Seek(0, why)) Failed(why);
        }
        const std::size_t run = std::min(frames, m_lap - m_lapAt);
        std::size_t read = 0;
        if (!m_broken) {
            std::string why;
            if (!m_reader->Read(out, run, read, why)) {
                Failed(why);
            } else if (read < run) {
                Failed("the audio ends at frame " + std::to_string(m_lapAt + read) + ", before its length");
            }
        }
        // Whatever could not be read becomes zeros, and m_lapAt still moves by the whole run, so a
        // broken stream keeps its length and timing.
        std::fill(out + read * kAudioChannels, out + run * kAudioChannels, std::int16_t{0});
        out += run * kAudioChannels;
        frames -= run;
        m_lapAt += run;
    }
}

void AudioStream::ProduceAtPitch(std::int16_t* out, std::size_t frames) {
    const std::size_t sourceFrames = m_clip->Frames();
    const double step = m_pitch;
    for (std::size_t i = 0; i < frames; ++i, ++m_lapAt) {
        if (m_lapAt >= m_lap) m_lapAt = 0;
        // The same positions and weights as a pitch copy of the whole clip.
        const double at = static_cast<double>(m_lapAt) * step;
        const std::size_t a = std::min(static_cast<std::size_t>(at), sourceFrames - 1);
        const std::size_t b = std::min(a + 1, sourceFrames - 1);
        const auto t = static_cast<float>(at - static_cast<double>(a));
        std::int16_t* to = out + i * kAudioChannels;
        if (m_broken || !SourceFrames(a, b)) {
            to[0] = to[1] = 0;
            continue;
        }
        const std::int16_t* x = m_window.data() + (a - m_windowStart) * kAudioChannels;
        const std::int16_t* y = m_window.data() + (b - m_windowStart) * kAudioChannels;
        for (std::size_t c = 0; c < kAudioChannels; ++c) to[c] = AudioClip::Interpolate(x[c], y[c], t);
    }
}

// Makes source frames a and b available in m_window, where b is a or the frame after it. Small
// steps forward slide the window; a jump past its end, or back to the start of a lap, seeks.
bool AudioStream::SourceFrames(std::size_t a, std::size_t b) {
    const std::size_t end = m_windowStart + m_windowFrames;
    if (a >= m_windowStart && b < end) return true;
    if (m_window.empty()) m_window.resize(kWindowFrames * kAudioChannels);
    std::string why;
    std::size_t keep = 0;
    if (a >= m_windowStart && a < end) {
        // Slides on: the reader stands at the window's end already.
        keep = end - a;
        std::memmove(m_window.data(), m_window.data() + (a - m_windowStart) * kAudioChannels,
                     keep * kAudioChannels * sizeof(std::int16_t));
    } else if (!m_reader->Seek(a, why)) {
        Failed(why);
        return false;
    }
    m_windowStart = a;
    m_windowFrames = keep;
    std::size_t read = 0;
    if (!m_reader->Read(m_window.data() + keep * kAudioChannels, kWindowFrames - keep, read, why)) {
        Failed(why);
        return false;
    }
    m_windowFrames += read;
    // A short read is normal near the end of the clip; it is an error only if b itself is missing.
    if (b >= m_windowStart + m_windowFrames) {
        Failed("the audio ends at frame " + std::to_string(m_windowStart + m_windowFrames) + ", before its length");
        return false;
    }
    return true;
}

// Only the first failure is logged. After it the reader is no longer used and the stream produces
// zeros.
void AudioStream::Failed(const std::string& why) {
    if (m_broken) return;
    m_broken = true;
    Log::Error("[Audio] Cannot stream the clip " + m_clip->File().string() + ": " + why + "; it plays silence");
}

}  // namespace quodra
