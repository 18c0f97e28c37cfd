// quodra_contact_sheet: one PNG to look at what the baker made. For every level of the
// baked collections (in world and play order): its coloured picture, its white picture,
// its dotted outline with the waypoints as numbered dots, and its line images, each hop
// in its own colour, all read back through the catalogues as the game would find them.
// With --animations, also every skeleton those worlds (and, for all worlds, the seasons)
// name, each of its animations as a strip of frames spread evenly from its start to its end.
//   quodra_contact_sheet --embedded <dir> --remote <dir> --out <file.png> [--world <id>] [--animations]
#include "CollectionWriter.h"
#include "SkeletonSnapshot.h"
#include "content/ContentIds.h"
#include "platform/anim/SkeletonReader.h"
#include "platform/core/WholeFile.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A multiple of 16, because Checker fills the cell with whole 16-pixel squares: 240 gives 15 each
// way.
constexpr int kCell = 240;       // pixels per picture
constexpr int kGap = 12;
constexpr int kLabel = 26;       // the line of text above a level
constexpr int kLevelsPerRow = 2;
// With the scale below, this maps waypoints to picture pixels: 1024 pixels at 100 per unit span
// 10.24 units.
constexpr double kPictureSide = 1024.0;
constexpr double kPixelsPerUnit = 100.0;
// Must be at least 2, since the frame times are divided by kFrames - 1.
constexpr int kFrames = 8;            // per animation strip
constexpr int kFrameHeight = 180;     // pixels

// Lets unique_ptr give up its cairo reference, so surfaces are released on every path, including
// when an exception is thrown halfway through reading.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Malformed JSON throws from parse. That exception derives from std::exception, so main reports it
// like the other failures.
Json ReadJson(const fs::path& file) {
    const std::optional<std::string> text = quodra::WholeFile::ReadText(file);
    if (!text) throw std::runtime_error(file.string() + ": it cannot be opened");
    return Json::parse(*text);
}

// Every asset of both collections by GUID: where its first file is.
class Catalogues {
public:
    // Called once per collection, and the entries add up. A GUID seen again replaces the earlier
    // entry. An asset without files makes at(0) throw.
    void Read(const fs::path& folder) {
        const Json catalogue = ReadJson(folder / "catalogue.json");
        for (const Json& asset : catalogue.at("assets"))
            m_files[asset.at("guid").get<std::string>()] = folder / asset.at("files").at(0).at("path").get<std::string>();
    }
    fs::path File(const std::string& guid) const {
        const auto at = m_files.find(guid);
        if (at == m_files.end()) throw std::runtime_error("no collection lists the asset " + guid);
        return at->second;
    }
    Json Document(const std::string& guid) const { return ReadJson(File(guid)); }
    // Lets a caller test for an optional asset, where File would throw.
    bool Has(const std::string& guid) const { return m_files.contains(guid); }
    Surface Picture(const Json& ref) const {
        // A picture reference is either the GUID itself or an object holding it under "texture".
        const std::string guid = ref.is_string() ? ref.get<std::string>() : ref.at("texture").get<std::string>();
        const fs::path path = File(guid);
        Surface surface(cairo_image_surface_create_from_png(path.c_str()));
        // Cairo returns a surface even when loading fails, so the status has to be checked, not
        // the pointer.
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(path.string() + ": it is no readable PNG");
        return surface;
    }

private:
    std::map<std::string, fs::path> m_files;
};

// Everything Draw needs for one level, loaded before the sheet is created because the sheet's size
// depends on how many levels there are. It owns its surfaces and so can be moved but not copied.
struct LevelSheet {
    std::string title;
    std::array<double, 4> tint{};
    Surface color, white, dotted;
    std::vector<Surface> lines;
    std::vector<std::pair<double, double>> waypoints;  // world units
};

// Lays down light and dark squares so that transparent parts of the picture painted over them can
// be seen.
void Checker(cairo_t* cr, double x, double y) {
    for (int row = 0; row < kCell / 16; ++row)
        for (int column = 0; column < kCell / 16; ++column) {
            const double shade = (row + column) % 2 ? 0.86 : 0.95;
            cairo_set_source_rgb(cr, shade, shade, shade);
            cairo_rectangle(cr, x + column * 16, y + row * 16, 16, 16);
            cairo_fill(cr);
        }
}

void Background(cairo_t* cr, double x, double y, double r, double g, double b) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, x, y, kCell, kCell);
    cairo_fill(cr);
}

void Paint(cairo_t* cr, cairo_surface_t* picture, double x, double y) {
    // The width alone sets the scale, so a picture must be square to fill the cell exactly. One
    // 1024 pixels wide is scaled by 0.234.
    const double scale = kCell / static_cast<double>(cairo_image_surface_get_width(picture));
    cairo_save(cr);
    // Moving before scaling keeps x and y in sheet pixels.
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture, 0, 0);
    // The filter belongs to the source pattern, so it can be set only once the picture is the
    // source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// A white picture drawn in one colour through its alpha, as the game tints it.
void PaintTinted(cairo_t* cr, cairo_surface_t* picture, double x, double y, double r, double g, double b) {
    const double scale = kCell / static_cast<double>(cairo_image_surface_get_width(picture));
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, r, g, b);
    // The picture's alpha alone decides where the colour goes; its own colours are ignored.
    cairo_mask_surface(cr, picture, 0, 0);
    cairo_restore(cr);
}

void Waypoints(cairo_t* cr, const LevelSheet& level, double x, double y) {
    // Assumes the 1024-pixel picture whatever the loaded image's real size, because waypoints are
    // in world units.
    const double scale = kCell / kPictureSide;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 10);
    // The last waypoint is the first again: numbered once.
    for (std::size_t k = 0; k + 1 < level.waypoints.size(); ++k) {
        // World units start at the picture's centre with y up, while sheet pixels start at the top
        // left with y down. A waypoint at (2.56, 2.56) lands 180 pixels right and 60 down in the
        // cell.
        const double px = x + (level.waypoints[k].first * kPixelsPerUnit + kPictureSide / 2) * scale;
        const double py = y + (kPictureSide / 2 - level.waypoints[k].second * kPixelsPerUnit) * scale;
        cairo_arc(cr, px, py, 8, 0, 2 * std::numbers::pi);
        // The starting waypoint is red and the others dark blue.
        cairo_set_source_rgb(cr, k == 0 ? 0.85 : 0.15, 0.15, k == 0 ? 0.15 : 0.35);
        cairo_fill(cr);
        const std::string number = std::to_string(k);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, number.c_str(), &extents);
        // Text is placed by its baseline origin, so the bearings are subtracted to centre the
        // digits' visible box on the dot.
        cairo_move_to(cr, px - extents.width / 2 - extents.x_bearing, py - extents.height / 2 - extents.y_bearing);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_show_text(cr, number.c_str());
    }
}

void Draw(cairo_t* cr, const LevelSheet& level, double x, double y) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
    cairo_move_to(cr, x, y + 18);
    cairo_show_text(cr, level.title.c_str());
    // The title takes the first kLabel pixels; the four cells are placed below it.
    y += kLabel;
    const double step = kCell + kGap;
    Checker(cr, x, y);
    Paint(cr, level.color.get(), x, y);
    Background(cr, x + step, y, 0.55, 0.6, 0.7);  // the white picture shows on grey
    Paint(cr, level.white.get(), x + step, y);
    Background(cr, x + 2 * step, y, 0.97, 0.96, 0.92);
    // Only three of the four tint values are used, so the tint's alpha has no effect here.
    PaintTinted(cr, level.dotted.get(), x + 2 * step, y, level.tint[0], level.tint[1], level.tint[2]);
    Waypoints(cr, level, x + 2 * step, y);
    Background(cr, x + 3 * step, y, 0.97, 0.96, 0.92);
    for (std::size_t k = 0; k < level.lines.size(); ++k) {
        // Dividing by the count keeps the hue below 1, so the last line does not get the first
        // one's colour again.
        const double hue = static_cast<double>(k) / std::max<std::size_t>(1, level.lines.size());
        // Three cosines a third of a turn apart give the colour, each staying between 0.05 and
        // 0.95. The first line gets (0.95, 0.275, 0.275), a red.
        const double r = 0.5 + 0.45 * std::cos(2 * std::numbers::pi * hue);
        const double g = 0.5 + 0.45 * std::cos(2 * std::numbers::pi * (hue - 1.0 / 3));
        const double b = 0.5 + 0.45 * std::cos(2 * std::numbers::pi * (hue - 2.0 / 3));
        PaintTinted(cr, level.lines[k].get(), x + 3 * step, y, r, g, b);
    }
    // Drawn after the lines so that the numbered dots stay on top.
    Waypoints(cr, level, x + 3 * step, y);
}

// How a kind of skeleton is framed: the design pixels a frame shows and where its origin is.
struct Framing {
    double width = kPictureSide;
    double height = kPictureSide;
    double originX = 0.5;  // 0-1 across the frame from its left
    double originY = 0.5;  // 0-1 down the frame from its top
};

constexpr Framing kPictureFraming{};                               // finales, cards: the 1024 square
// At a frame height of 180 this scales by 0.156 and makes frames 320 pixels wide.
constexpr Framing kEnvironmentFraming{2048.0, 1152.0, 0.5, 0.5};   // the 16:9 scene around the picture
// The origin lies nine tenths of the way down, at pixel 162 of 180, which leaves most of the frame
// for what stands above it.
constexpr Framing kMascotFraming{800.0, 800.0, 0.5, 0.9};          // standing on its feet

// parts must stay in step with data.parts, because the two are matched by index when a pose is
// drawn.
struct SkeletonStrip {
    std::string title;  // what names it
    Framing framing;
    quodra::SkeletonData data;
    std::vector<Surface> parts;  // by data.parts
};

SkeletonStrip ReadSkeleton(const Catalogues& catalogues, const std::string& guid, std::string title, Framing framing) {
    const fs::path file = catalogues.File(guid);
    const quodra::SkeletonReader::Result read = quodra::SkeletonReader::Read(ReadJson(file), ".png");
    // The reader returns its failure as a value; it becomes an exception here so that main can
    // report the file, element and reason.
    if (!read.Ok()) throw std::runtime_error(file.string() + ": " + read.element + ": " + read.reason);
    SkeletonStrip strip{std::move(title), framing, *read.data, {}};
    for (const quodra::SkeletonData::Part& part : strip.data.parts) {
        // Part pictures are looked up beside the skeleton's own file, not through the catalogues.
        const fs::path path = file.parent_path() / part.file;
        Surface surface(cairo_image_surface_create_from_png(path.c_str()));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(path.string() + ": it is no readable PNG");
        strip.parts.push_back(std::move(surface));
    }
    return strip;
}

// Keeps the framing's proportions at the fixed height. main uses it to size the sheet and
// DrawStrips to place frames, so the two agree.
int FrameWidth(const Framing& framing) {
    return static_cast<int>(std::lround(kFrameHeight * framing.width / framing.height));
}

// One row per animation: its name and length, then kFrames frames from its start to its end.
int DrawStrips(cairo_t* cr, const SkeletonStrip& strip, double x, double y) {
    // Borrowed pointers in the same order; the strip goes on owning the surfaces and outlives this
    // call.
    std::vector<cairo_surface_t*> parts;
    for (const Surface& part : strip.parts) parts.push_back(part.get());
    const int frameWidth = FrameWidth(strip.framing);
    const double scale = kFrameHeight / strip.framing.height;
    for (const quodra::SkeletonData::Animation& animation : strip.data.animations) {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 15);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
        cairo_move_to(cr, x, y + 18);
        char length[32];
        std::snprintf(length, sizeof length, "%.2f s", animation.duration);
        cairo_show_text(cr, (strip.title + ": " + animation.name + "  (" + length + ")").c_str());
        y += kLabel;
        for (int frame = 0; frame < kFrames; ++frame) {
            const double left = x + frame * (frameWidth + kGap);
            // Dividing by kFrames - 1 includes both ends: an animation of 1.4 s is shown at 0,
            // 0.2, 0.4 and so on up to 1.4.
            const float seconds = animation.duration * static_cast<float>(frame) / (kFrames - 1);
            cairo_save(cr);
            cairo_rectangle(cr, left, y, frameWidth, kFrameHeight);
            // The clip keeps parts that reach outside the frame off its neighbours, and limits the
            // paint below to the frame's background.
            cairo_clip(cr);
            cairo_set_source_rgb(cr, 0.93, 0.95, 0.98);
            cairo_paint(cr);
            // A fresh pose for each frame, so nothing carries over from the one before.
            quodra::SkeletonPose pose;
            pose.Apply(strip.data, &animation, seconds);
            // The origin is given in sheet pixels and the scale turns design pixels into sheet
            // pixels.
            quodra::bake::SkeletonSnapshot::Draw(
                cr, strip.data, parts, pose,
                {left + strip.framing.originX * frameWidth, y + strip.framing.originY * kFrameHeight, scale});
            // Lifts the clip before the time is written.
            cairo_restore(cr);
            char time[32];
            std::snprintf(time, sizeof time, "%.2f", seconds);
            cairo_set_font_size(cr, 11);
            cairo_set_source_rgb(cr, 0.35, 0.35, 0.45);
            cairo_move_to(cr, left + 4, y + kFrameHeight - 5);
            cairo_show_text(cr, time);
        }
        y += kFrameHeight + kGap;
    }
    // The height used, which is 218 pixels per animation. main reserves space with the same sum,
    // so a change to the row layout must be made in both places.
    return static_cast<int>(strip.data.animations.size()) * (kLabel + kFrameHeight + kGap);
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    bool animations = false;
    for (int i = 1; i < argc; ++i) {
        // --animations stands alone; any other argument takes the next one as its value, and the
        // extra ++i skips it. A last argument without a value is ignored.
        if (std::string_view(argv[i]) == "--animations") animations = true;
        else if (i + 1 < argc) options[argv[i]] = argv[i + 1], ++i;
    }
    if (!options.contains("--embedded") || !options.contains("--remote") || !options.contains("--out")) {
        std::cerr << "usage: quodra_contact_sheet --embedded <dir> --remote <dir> --out <file.png> [--world <id>]"
                     " [--animations]\n";
        // Wrong usage exits with 2, a failure while working with 1.
        return 2;
    }
    try {
        Catalogues catalogues;
        catalogues.Read(options["--embedded"]);
        catalogues.Read(options["--remote"]);
        std::vector<LevelSheet> levels;
        std::vector<SkeletonStrip> strips;
        std::set<std::string> drawn;  // a skeleton named in several places is drawn once
        // Queues a skeleton for drawing if animations were asked for and the field is present. It
        // keeps the title and framing of the first place that names it.
        const auto strip = [&](const Json& holder, const char* field, const std::string& title, Framing framing) {
            if (!animations || !holder.contains(field)) return;
            const std::string guid = holder.at(field).get<std::string>();
            if (drawn.insert(guid).second) strips.push_back(ReadSkeleton(catalogues, guid, title, framing));
        };
        for (const std::string_view collection :
             {quodra::ContentIds::kEmbeddedWorlds, quodra::ContentIds::kRemoteWorlds}) {
            const Json worlds = catalogues.Document(std::string(collection));
            for (const Json& world : worlds.at("worlds")) {
                // Skipped before its documents are opened, so a world that was not asked for costs
                // no reading.
                if (options.contains("--world") && world.at("id") != options["--world"]) continue;
                const Json content = catalogues.Document(world.at("content").get<std::string>());
                const std::string worldId = world.at("id").get<std::string>();
                // The card is named by the world's entry in the list, while the environment comes
                // from its separate content document.
                strip(world, "worldAnimation", worldId + " card", kPictureFraming);
                strip(content, "environmentAnimation", worldId + " environment", kEnvironmentFraming);
                for (const Json& entry : content.at("levels")) {
                    const Json level = catalogues.Document(entry.at("content").get<std::string>());
                    strip(level, "endAnimation", worldId + "/" + entry.at("id").get<std::string>() + " finale",
                          kPictureFraming);
                    LevelSheet sheet;
                    const Json cutting = level.at("puzzleCuttingType");
                    // The cutting type may be a string or some other JSON value, which is then
                    // shown as its JSON text.
                    sheet.title = world.at("id").get<std::string>() + "/" + entry.at("id").get<std::string>() + "  (" +
                                  (cutting.is_string() ? cutting.get<std::string>() : cutting.dump()) + ", " +
                                  std::to_string(level.at("levelTemplate").at("waypoints").size()) + " waypoints)";
                    for (int i = 0; i < 4; ++i) sheet.tint[i] = world.at("tintColor").at(i).get<double>();
                    sheet.color = catalogues.Picture(level.at("colorImage"));
                    sheet.white = catalogues.Picture(level.at("whiteImage"));
                    sheet.dotted = catalogues.Picture(level.at("dottedImage"));
                    for (const Json& line : level.at("lineImages")) sheet.lines.push_back(catalogues.Picture(line));
                    for (const Json& p : level.at("levelTemplate").at("waypoints"))
                        sheet.waypoints.emplace_back(p.at(0).get<double>(), p.at(1).get<double>());
                    levels.push_back(std::move(sheet));
                }
            }
        }
        // Also reached when --world names an id that neither collection has.
        if (levels.empty()) throw std::runtime_error("the collections hold no level");
        // The seasons are found by the GUID derived from their name, because no world refers to
        // them. Collections without that asset are accepted.
        if (animations && !options.contains("--world") && catalogues.Has(quodra::bake::NameGuid("seasons"))) {
            const Json seasons = catalogues.Document(quodra::bake::NameGuid("seasons"));
            for (const Json& season : seasons.at("seasons"))
                strip(season, "mascot", season.at("id").get<std::string>() + " mascot", kMascotFraming);
        }
        const int blockWidth = 4 * kCell + 3 * kGap;
        const int blockHeight = kLabel + kCell;
        // Rounds up, so 5 levels take 3 rows.
        const int rows = (static_cast<int>(levels.size()) + kLevelsPerRow - 1) / kLevelsPerRow;
        int width = kGap * 3 + kLevelsPerRow * blockWidth + (kLevelsPerRow - 1) * kGap * 3;
        // Five levels need 24 + 3 * 290 = 894 pixels.
        int height = kGap * 2 + rows * (blockHeight + kGap * 2);
        const int stripsTop = height;
        for (const SkeletonStrip& s : strips) {
            // The widest strip may widen the sheet: frames 320 pixels wide need 72 + 8 * 332 =
            // 2728.
            width = std::max(width, kGap * 6 + kFrames * (FrameWidth(s.framing) + kGap));
            // Must match how far y advances when the strips are drawn below, or the last ones
            // would fall off the sheet.
            height += static_cast<int>(s.data.animations.size()) * (kLabel + kFrameHeight + kGap) + kGap;
        }
        // This format has no transparency, so the sheet is painted white before anything else.
        Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        cairo_t* cr = cairo_create(sheet.get());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            // Fills row by row: level 3, counting from 0, goes to column 1 of row 1.
            const int column = static_cast<int>(i) % kLevelsPerRow, row = static_cast<int>(i) / kLevelsPerRow;
            Draw(cr, levels[i], kGap * 3 + column * (blockWidth + kGap * 3), kGap * 2 + row * (blockHeight + kGap * 2));
        }
        int y = stripsTop;
        // DrawStrips returns the height it used; the extra gap separates one skeleton from the
        // next.
        for (const SkeletonStrip& s : strips) y += DrawStrips(cr, s, kGap * 3, y) + kGap;
        // Drawing is finished, so the context is released before the surface is written out.
        cairo_destroy(cr);
        if (cairo_surface_write_to_png(sheet.get(), options["--out"].c_str()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(options["--out"] + ": it cannot be written");
        std::cout << "quodra_contact_sheet: " << levels.size() << " levels";
        if (animations) std::cout << " and " << strips.size() << " skeletons";
        std::cout << " in " << options["--out"] << "\n";
    } catch (const std::exception& error) {
        // Failures from reading, cairo checks and JSON access all arrive here, and the message
        // goes to the error stream.
        std::cerr << "quodra_contact_sheet: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
