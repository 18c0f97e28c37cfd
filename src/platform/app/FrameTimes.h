// What each frame of a run cost, kept for --frame-times: the time from the frame's start
// to its present (events, the game's tick and drawing; the pacer's waits and the fixed-step
// runs' waits for loading left out), written at exit as CSV for benchmarks to read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quodra {

class FrameTimes {
public:
    void Add(double seconds, bool drawn, const std::string& moment);
    std::size_t Count() const { return m_frames.size(); }

    // "frame,ms,drawn,moment" then one line a frame, numbered from 1 (moment: what the
    // frame showed, as FrameTag named it, or empty); replaces the file. False, with an
    // error logged, when it cannot be written.
    bool Write(const std::filesystem::path& path) const;

private:
    struct Frame {
        float milliseconds;
        bool drawn;
        int moment;  // into m_moments
    };
    std::vector<std::string> m_moments;  // each name once
    std::vector<Frame> m_frames;
};

}  // namespace quodra
