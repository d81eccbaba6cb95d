// The world-file readers on any text: the first byte picks the format ('0'
// JSON, '1' OBJ, '2' point list, and so on modulo 3), the rest is the file.
// A reader either returns tracks or throws WorldFileError naming the file.
#include <string_view>

#include "host/files/world_io.hpp"
#include "tests/fuzz/fuzz_target.hpp"

namespace {

constexpr std::string_view kFileName = "fuzz.world";

host::WorldFile Parse(std::uint8_t format, std::string_view text) {
    switch (format % 3) {
        case 0: return host::ParseJsonWorld(text, kFileName);
        case 1: return host::ParseObjWorld(text, kFileName);
        default: return host::ParsePointList(text, kFileName, "fuzz");
    }
}

void CheckContents(std::uint8_t format, const host::WorldFile& contents) {
    if (format % 3 == 0) return;  // a JSON world may hold no tracks
    fuzz::Require(!contents.Tracks.empty(), "a world read from OBJ or a point list has a track");
    for (const host::Track& track : contents.Tracks)
        fuzz::Require(!track.Points.empty(), "every track read has a point");
    if (format % 3 == 2)
        fuzz::Require(contents.Tracks.size() == 1 && contents.Tracks[0].Name == "fuzz" && contents.Tracks[0].Cyclic,
                      "a point list is one closed track with the name given");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        CheckContents(data[0], Parse(data[0], text));
    } catch (const host::WorldFileError& error) {
        const std::string_view message = error.what();
        fuzz::Require(message.starts_with(kFileName), "the error names the file");
        fuzz::Require(message.find('\n') == std::string_view::npos, "the error is one line");
    }
    return 0;
}
