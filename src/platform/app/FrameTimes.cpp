#include "platform/app/FrameTimes.h"

#include "platform/core/Log.h"

#include <cstdio>
#include <fstream>

namespace quodra {

void FrameTimes::Add(double seconds, bool drawn) {
    m_frames.push_back({static_cast<float>(seconds * 1000.0), drawn});
}

bool FrameTimes::Write(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::trunc);
    out << "frame,ms,drawn\n";
    char line[64];
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        std::snprintf(line, sizeof line, "%zu,%.3f,%d\n", i + 1, m_frames[i].milliseconds, m_frames[i].drawn ? 1 : 0);
        out << line;
    }
    out.flush();
    if (!out) {
        Log::Error("Could not write the frame times to " + path.string());
        return false;
    }
    Log::Info("Wrote " + std::to_string(m_frames.size()) + " frame times to " + path.string());
    return true;
}

}  // namespace quodra
