/*
 * Turns a skeleton's source folder into one asset whose files are the rewritten JSON and a PNG for
 * each part. The JSON is held twice: as parsed skeleton data, which drives the checks and picture
 * sizes, and as the raw document, whose part names are changed before it is written out. Each SVG
 * is sized from its root tag, scaled by the skeleton's image scale and rendered. The result goes
 * through the skeleton reader again before the asset is added to the collection, so a refusal at
 * any step throws before Add is reached.
 */
#include "AnimationBaker.h"

#include "BakeError.h"
#include "BakeFiles.h"
#include "JsonSource.h"
#include "SvgRenderer.h"
#include "platform/anim/SkeletonReader.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <utility>

namespace quodra::bake {
namespace {

namespace fs = std::filesystem;

// Larger parts are surely a mistake in the source (a missing viewBox scale, say).
constexpr int kMaxPartSide = 4096;

// The value of attribute `name` inside one tag's text, if it is there.
std::optional<std::string> Attribute(const std::string& tag, const std::string& name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string::npos) {
        // A match counts only after white space and before an equals sign, so "width" is not found
        // inside "stroke-width".
        const bool wordStart = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        std::size_t p = at + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (wordStart && p < tag.size() && tag[p] == '=') {
            ++p;
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
            if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
                // The value ends at the same kind of quote that opened it, so the other kind may
                // stand inside.
                const std::size_t end = tag.find(tag[p], p + 1);
                if (end != std::string::npos) return tag.substr(p + 1, end - p - 1);
            }
        }
        at += name.size();
    }
    return std::nullopt;
}

// Width and height in the part's own units: its viewBox, else its width and height.
std::optional<std::pair<double, double>> SvgSize(const std::string& text) {
    const std::size_t open = text.find("<svg");
    if (open == std::string::npos) return std::nullopt;
    const std::size_t close = text.find('>', open);
    if (close == std::string::npos) return std::nullopt;
    const std::string tag = text.substr(open, close - open);
    if (const std::optional<std::string> box = Attribute(tag, "viewBox")) {
        std::string numbers = *box;
        // Stream extraction stops at a comma, so commas become spaces: "0,0,120,80" then reads as
        // a 120 by 80 box.
        for (char& c : numbers)
            if (c == ',') c = ' ';
        std::istringstream in(numbers);
        double x = 0, y = 0, w = 0, h = 0;
        if (in >> x >> y >> w >> h && w > 0 && h > 0) return std::pair{w, h};
        // A viewBox that is present but unusable fails outright; width and height are consulted
        // only when there is none.
        return std::nullopt;
    }
    const std::optional<std::string> width = Attribute(tag, "width");
    const std::optional<std::string> height = Attribute(tag, "height");
    if (!width || !height) return std::nullopt;
    // "120" or "120px"; other units have no fixed size in design pixels.
    auto pixels = [](const std::string& value) -> double {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        const std::string unit = end ? std::string(end) : std::string();
        // Zero stands for "no size in pixels" and is refused below: "50%" leaves the unit "%" and
        // gives 0, and text with no number in it is left over whole.
        return unit.empty() || unit == "px" ? number : 0.0;
    };
    const double w = pixels(*width);
    const double h = pixels(*height);
    // Written as a negated comparison so that NaN, which strtod can return, is refused as well.
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    return std::pair{w, h};
}

// Cuts four characters without looking at them, so the name must end in ".svg": "arm.svg" gives
// "arm".
std::string Stem(const std::string& file) { return file.substr(0, file.size() - std::string(".svg").size()); }

}  // namespace

std::string BakeAnimation(const fs::path& source, const std::string& assetName,
                          const std::vector<std::string>& labels, CollectionWriter& collection) {
    const fs::path jsonFile = source / "skeleton.json";
    JsonSource::Json document = JsonSource(jsonFile).Root();
    // The game's own reader decides what a skeleton may be.
    const SkeletonReader::Result read = SkeletonReader::Read(nlohmann::json(document), ".svg");
    if (!read.Ok()) throw BakeError(jsonFile, read.element, read.reason);
    const SkeletonData& data = *read.data;

    std::vector<BakedFile> files;
    // Holds the first place for the JSON, whose bytes are known only after the parts are done.
    // They are filled in through files[0], so this entry has to stay first.
    files.push_back({assetName + "/skeleton.json", {}});
    for (const SkeletonData::Part& part : data.parts) {
        const fs::path svg = source / "parts" / part.file;
        std::string slot;  // the first slot showing the part names it in messages
        // Stops at the first match, since slot is then no longer empty. A part that no slot shows
        // leaves it empty.
        for (std::size_t i = 0; i < data.slots.size() && slot.empty(); ++i)
            if (data.parts[data.slots[i].part].file == part.file)
                slot = "slots[" + std::to_string(i) + "] \"" + data.slots[i].name + "\"";
        if (!fs::is_regular_file(svg))
            throw BakeError(jsonFile, slot, "missing part: parts/" + part.file + " does not exist");
        const std::optional<std::pair<double, double>> size = SvgSize(BakeFiles::ReadText(svg, "svg"));
        if (!size) throw BakeError(svg, "svg", "the root element has no viewBox, nor a width and height in pixels");
        // A 120 by 80 viewBox at an image scale of 0.5 gives 60 by 40 pixels; halves round away
        // from zero.
        const double w = std::round(size->first * data.imageScale);
        const double h = std::round(size->second * data.imageScale);
        // Compared as doubles, before the conversion to int below, which has no defined result for
        // a value out of int's range.
        if (w < 1 || h < 1 || w > kMaxPartSide || h > kMaxPartSide)
            throw BakeError(svg, "svg", "its picture would be " + std::to_string(static_cast<long long>(w)) + "x" +
                                            std::to_string(static_cast<long long>(h)) + " pixels; parts are 1 to " +
                                            std::to_string(kMaxPartSide) + " pixels each way");
        const Image image = SvgRenderer::RenderFile(svg, static_cast<int>(w), static_cast<int>(h));
        // This name must agree with the one written into the slots below, or the skeleton would
        // point at a picture the asset does not hold.
        files.push_back({assetName + "/" + Stem(part.file) + ".png", SvgRenderer::EncodePng(image)});
    }

    // The asset names each part by the PNG made of its SVG; everything else is as authored.
    if (document.contains("slots"))
        for (auto& slot : document["slots"]) slot["part"] = Stem(slot["part"].get<std::string>()) + ".png";
    const std::string baked = document.dump();
    // Parses the very text that is shipped, this time with ".png" as the part ending, so the
    // renamed slots are checked as well.
    const SkeletonReader::Result check = SkeletonReader::Read(nlohmann::json::parse(baked), ".png");
    if (!check.Ok()) throw BakeError(jsonFile, check.element, "the baked form is refused: " + check.reason);
    files[0].bytes.assign(baked.begin(), baked.end());

    BakedAsset asset;
    // The GUID is computed from the asset name alone, so editing the skeleton keeps it and
    // renaming the asset changes it.
    asset.guid = NameGuid(assetName);
    asset.type = "Skeleton";
    asset.name = assetName;
    asset.labels = labels;
    asset.files = std::move(files);
    return collection.Add(std::move(asset));
}

}  // namespace quodra::bake
