/*
 * Collects one record per frame in memory and writes them all as CSV on request, storing each
 * moment's name once and its index in the frames.
 */
#include "platform/app/FrameTimes.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace quodra {

void FrameTimes::Add(double seconds, bool drawn, const std::string& moment) {
    auto known = std::find(m_moments.begin(), m_moments.end(), moment);
    // Inserting may move the storage, so known takes the returned iterator and stays valid for the
    // index below.
    if (known == m_moments.end()) known = m_moments.insert(m_moments.end(), moment);
    m_frames.push_back({static_cast<float>(seconds * 1000.0), drawn, static_cast<int>(known - m_moments.begin())});
}

bool FrameTimes::Write(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::trunc);
    out << "frame,ms,drawn,moment\n";
    char line[64];
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        std::snprintf(line, sizeof line, "%zu,%.3f,%d,", i + 1, m_frames[i].milliseconds, m_frames[i].drawn ? 1 : 0);
        out << line << m_moments[static_cast<std::size_t>(m_frames[i].moment)] << '\n';
    }
    // Flushing before the test brings out failures still waiting in the buffer, such as a full
    // disk.
    out.flush();
    if (!out) {
        Log::Error("Could not write the frame times to " + path.string());
        return false;
    }
    Log::Info("Wrote " + std::to_string(m_frames.size()) + " frame times to " + path.string());
    return true;
}

}  // namespace quodra
