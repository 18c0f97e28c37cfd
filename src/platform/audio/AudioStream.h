// One voice's stream of a streamed clip (see AudioClip): a ring of the next frames the
// voice will play, at its pitch, looping over the clip, which a producer decodes ahead of
// the mix. Each voice playing a streamed clip has a stream of its own.
//
// Three parties, and none of them waits for another:
//   - the main thread restarts the stream at a frame (a play, a pitch change), holding the
//     engine's mutex; the request is handed over without a lock;
//   - the producer fills the ring: AudioStreamer's thread while a real-time device plays,
//     or the main thread itself (AudioEngine::FillStreams) when the frames drive the mix;
//   - the mix reads the ring under the engine's mutex. It never takes a lock the producer
//     holds: when the ring has run dry, it has nothing to read, and the voice is silent for
//     the rest of that block (AudioEngine counts an underrun).
// After a restart from a frame within the clip's head (at pitch 1), the mix reads the
// head, which the clip keeps in memory, while the producer fills the ring from the end of
// the head on; so a play from the start sounds at once.
//
// The producer decodes the clip as one endless loop, lap after lap, each lap exactly the
// clip's length at the pitch; the voice decides where a sound that does not loop ends.
#pragma once

#include "platform/audio/AudioClip.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace quodra {

class AudioFileReader;

class AudioStream {
public:
    static constexpr std::size_t RingFrames = 32768;  // 0.68 s of stereo 16-bit samples: 128 KB

    // The clip is ready and streamed. The stream is known to AudioStreamer from here on.
    static std::shared_ptr<AudioStream> Create(std::shared_ptr<AudioClip> clip);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }
    // Bytes the stream holds besides the decoder's own state: its ring and resampling window.
    std::size_t HeldBytes() const;

    // --- main thread, engine mutex held ---
    // From now on the stream gives the clip played at pitch from frame `from` of it (a
    // frame at that pitch). Whatever it held before is dropped.
    void RestartLocked(std::size_t from, float pitch);

    // --- the mix, engine mutex held ---
    // The next frames, up to wanted, as one run: data points at them, interleaved. 0 when
    // there is nothing to read yet.
    std::size_t Peek(const std::int16_t*& data, std::size_t wanted) const;
    // The frames of the last Peek (or fewer) are mixed.
    void Consume(std::size_t frames);
    // Copies up to frames of the next frames into out without consuming them.
    std::size_t CopyNext(std::int16_t* out, std::size_t frames) const;

    // --- the producer: never the audio thread ---
    // Decodes until the ring holds at least ahead frames (or is full). A decode error is
    // logged once, naming the file; the stream then gives silence.
    void Fill(std::size_t ahead = RingFrames);

private:
    explicit AudioStream(std::shared_ptr<AudioClip> clip);
    struct Request {
        std::uint32_t generation = 0;
        std::size_t from = 0;
        float pitch = 1.0f;
    };
    Request ReadRequest() const;
    void Restart(const Request& request);
    // Up to frames of the lap from m_lapAt on into out; false once the file has failed.
    void Produce(std::int16_t* out, std::size_t frames);
    void ProduceAtPitch(std::int16_t* out, std::size_t frames);
    bool SourceFrames(std::size_t a, std::size_t b);
    void Failed(const std::string& why);

    const std::shared_ptr<AudioClip> m_clip;
    const std::unique_ptr<std::int16_t[]> m_ring;  // RingFrames x 2 samples

    // Shared by the producer and the mix: frames written and read since the restart.
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_read{0};
    // The restart the ring holds now; the mix reads it only when that is the one it wants.
    std::atomic<std::uint32_t> m_served{0};

    // The request, written by the main thread alone and read by the producer like a
    // sequence lock: an odd count while it changes.
    std::atomic<std::uint32_t> m_requestCount{0};
    std::atomic<std::uint64_t> m_requestFrom{0};
    std::atomic<float> m_requestPitch{1.0f};

    // The mix's side, guarded by the engine's mutex.
    std::uint32_t m_wanted = 0;  // the restart the mix waits for
    std::size_t m_headAt = 0;    // next frame of the clip's head to read
    std::size_t m_headEnd = 0;   // 0 when the head is not read

    // The producer's side, guarded by m_fill.
    std::mutex m_fill;
    std::unique_ptr<AudioFileReader> m_reader;
    std::uint32_t m_serving = 0;
    float m_pitch = 1.0f;
    std::size_t m_lap = 0;    // frames of a lap at m_pitch
    std::size_t m_lapAt = 0;  // next frame of the lap to produce
    bool m_broken = false;
    AudioClip::SampleBuffer m_window;  // source frames for resampling
    std::size_t m_windowStart = 0;
    std::size_t m_windowFrames = 0;
};

}  // namespace quodra
