// One level picture's SVG source, checked against the convention every level follows:
// viewBox="0 0 1024 1024"; <g id="colour"> the flat colours; <g id="contours"> the dark
// lines over them; <path id="outline" data-waypoints="N"> one closed path, the
// silhouette (8 <= N <= 16 waypoints, at least kMinimumStep pixels of outline each);
// optional <g id="decoration"> shown in front while colouring.
#pragma once

#include "Outline.h"

#include <filesystem>
#include <string>

namespace quodra::bake {

class LevelPicture {
public:
    static constexpr int kSide = 1024;  // pixels: the viewBox's width and height
    static constexpr int kMinimumWaypoints = 8;
    static constexpr int kMaximumWaypoints = 16;
    static constexpr double kMinimumStep = 40.0;  // pixels of outline per waypoint

    // Throws BakeError ("<file>: <element>: <reason>") on anything the convention refuses.
    static LevelPicture Read(const std::filesystem::path& svg);
    static LevelPicture FromText(std::string svgText, const std::filesystem::path& sourceName);

    const std::filesystem::path& File() const { return m_file; }
    const std::string& Text() const { return m_text; }
    const Outline& Silhouette() const { return m_outline; }
    int WaypointCount() const { return m_waypointCount; }
    bool HasDecoration() const { return m_hasDecoration; }

private:
    LevelPicture(std::filesystem::path file, std::string text, Outline outline, int waypoints, bool decoration);

    std::filesystem::path m_file;
    std::string m_text;
    Outline m_outline;
    int m_waypointCount;
    bool m_hasDecoration;
};

}  // namespace quodra::bake
