/*
 * Reads a world file and adds its tracks to a World. The extension picks the parser, which gets
 * the whole text at once and returns a WorldFile; AddToWorld then moves its tracks into the world.
 * Reading is finished before the world is touched, so a file that fails to parse adds nothing.
 */
#include "host/files/world_io.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/files/file_error.hpp"

namespace host {

namespace {

std::string LowerCase(std::string text) {
    // The unsigned char matters: tolower is undefined for the negative values a plain char can
    // have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// In pieces, so that a pipe reads as well as a file.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) ThrowFileError(file.string(), 0, 0, std::string("cannot open: ") + std::strerror(errno));
    std::string contents;
    std::error_code unknownSize;
    // The size only saves reallocations. A pipe has none to report, and the loop below does not
    // depend on it.
    if (const auto size = std::filesystem::file_size(file, unknownSize); !unknownSize)
        contents.reserve(static_cast<std::size_t>(size));
    std::vector<char> piece(std::size_t{1} << 16);
    // The last piece is usually short: read then fails, but gcount still tells what arrived. A
    // file of 70000 bytes comes as 65536 and 4464, and the next turn gets 0 and stops.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
        contents.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad()) ThrowFileError(file.string(), 0, 0, "cannot read");
    return contents;
}

}  // namespace

WorldFile ReadWorldFile(const std::filesystem::path& file, const ReadingProgress& progress) {
    const std::string extension = LowerCase(file.extension().string());
    const std::string name = file.string();
    std::error_code ignored;
    // Comes before the extension is looked at, so a folder named a.obj is reported as a folder.
    if (std::filesystem::is_directory(file, ignored)) ThrowFileError(name, 0, 0, "is a folder, not a world file");
    if (extension == ".json") return ParseJsonWorld(ReadText(file), name, progress);
    if (extension == ".obj") return ParseObjWorld(ReadText(file), name, progress);
    if (extension == ".txt" || extension == ".xyz")
        return ParsePointList(ReadText(file), name, file.stem().string(), progress);
    ThrowFileError(name, 0, 0,
                   "unknown kind of world file " + Quoted(extension) + " (expected .json, .obj, .txt or .xyz)");
}

std::vector<EntityHandle> LoadWorldFile(const std::filesystem::path& file, World& world, const ReadingWatch& watch) {
    WorldFile contents = ReadWorldFile(file, watch.Progress);
    // Warnings are passed on before the tracks are added, and dropped when the caller gave no
    // handler.
    if (watch.Warning)
        for (const auto& warning : contents.Warnings) watch.Warning(warning);
    return AddToWorld(std::move(contents), world);
}

// The handles come back in the order of the file's tracks. An Lcid the file does not give leaves
// the world's own as it was.
std::vector<EntityHandle> AddToWorld(WorldFile contents, World& world) {
    std::vector<EntityHandle> added;
    for (auto& track : contents.Tracks)
        added.push_back(world.AddTrack(std::move(track.Name), std::move(track.Points), track.Cyclic));
    if (contents.Lcid) world.SetLcid(*contents.Lcid);
    return added;
}

}  // namespace host
