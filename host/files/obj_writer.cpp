// The groups in the world written as an OBJ mesh.
#include <algorithm>
#include <cctype>
#include <array>
#include <charconv>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/file_error.hpp"
#include "host/files/position_numbers.hpp"
#include "host/files/world_io.hpp"
#include "host/framework/number_text.hpp"

namespace host {

namespace {

std::string ObjName(const std::string& name) {
    if (name.empty()) return "unnamed";
    std::string safe = Escaped(name);
    std::replace_if(
        safe.begin(), safe.end(), [](unsigned char c) { return std::isspace(c) != 0; }, '_');
    return safe;
}

// The `g` names of the groups, each different, so that importers keep the
// groups apart: a name met again gets _2, _3, ... (the first that no group has).
std::vector<std::string> ObjNames(const World& world, const std::vector<EntityHandle>& groups) {
    std::vector<std::string> names;
    for (EntityHandle group : groups) names.push_back(ObjName(world.GetGroup(group).Name));
    std::set<std::string, std::less<>> taken(names.begin(), names.end());
    std::set<std::string, std::less<>> given;
    for (std::string& name : names) {
        if (given.insert(name).second) continue;
        std::string numbered;
        for (std::size_t k = 2; taken.contains(numbered = name + '_' + std::to_string(k)); ++k) {
        }
        taken.insert(numbered);
        given.insert(numbered);
        name = std::move(numbered);
    }
    return names;
}

// Text gathered in a buffer of its own and appended to `text` a block at a
// time: one append some thousands of characters, not one a character.
class BufferedText {
public:
    explicit BufferedText(std::string& text) : text_(text) {}
    BufferedText(const BufferedText&) = delete;
    BufferedText& operator=(const BufferedText&) = delete;

    // Room for `size` characters at the end (at most the buffer's); End says where they ended.
    char* Room(std::size_t size) {
        if (used_ + size > buffer_.size()) Flush();
        return buffer_.data() + used_;
    }
    void End(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void Put(char c) {
        *Room(1) = c;
        ++used_;
    }
    void Put(std::string_view text) {
        Flush();
        text_ += text;
    }
    void Flush() {
        text_.append(buffer_.data(), used_);
        used_ = 0;
    }

private:
    std::string& text_;
    std::array<char, 16384> buffer_;
    std::size_t used_ = 0;
};

// A position number: at most 20 digits.
constexpr std::size_t kNumberRoom = 20;
char* WriteNumber(char* at, std::size_t number) { return std::to_chars(at, at + kNumberRoom, number).ptr; }

// "v", three numbers of at most 24 characters each after a space, "\n".
constexpr std::size_t kLongestPositionLine = 1 + 3 * 25 + 1;

void WritePosition(BufferedText& out, const zan::VertexRecord& record) {
    char* at = out.Room(1 + 3 * (1 + kShortestTextRoom) + 1);
    *at++ = 'v';
    for (int axis = 0; axis < 3; ++axis) {
        *at++ = ' ';
        at = WriteShortestText(at, record[axis]);
    }
    *at++ = '\n';
    out.End(at);
}

// The polygons of the groups in world order that make faces, those of fewer
// than three vertices noted only.
template <class OnGroup, class OnFace, class OnShortPolygon>
void ForEachPolygon(const World& world, const std::vector<EntityHandle>& groups, OnGroup&& onGroup, OnFace&& onFace,
                    OnShortPolygon&& onShortPolygon) {
    for (EntityHandle handle : groups) {
        const Group& group = world.GetGroup(handle);
        onGroup(group);
        for (EntityHandle polygon : group.Polygons) {
            const auto& vertices = world.GetPolygon(polygon).Vertices;
            if (vertices.size() < 3)
                onShortPolygon(polygon, vertices.size());
            else
                onFace(vertices);
        }
    }
}

}  // namespace

// Two passes: the first numbers the positions, so that the header can count
// them and the text be written once into room reserved for it.
std::string WorldToObj(const World& world) {
    const auto groups = world.GroupsInWorld();
    PositionNumbers numbers;
    std::vector<std::uint32_t> corners;               // each face corner's position number, in order
    std::vector<const zan::VertexRecord*> firstSeen;  // each position where it is met first
    std::size_t faces = 0;
    ForEachPolygon(
        world, groups, [](const Group&) {},
        [&](const VertexHandles& vertices) {
            ++faces;
            for (VertexHandle vertex : vertices) {
                const auto& record = world.GetVertex(vertex).Record;
                const auto [number, isNew] = numbers.Number(record);
                if (isNew) firstSeen.push_back(&record);
                corners.push_back(static_cast<std::uint32_t>(number));
            }
        },
        [](EntityHandle, std::size_t) {});

    std::string obj = "# Meshpatch world: " + CountOf(groups.size(), "group") + ", " +
                      CountOf(numbers.Count(), "position") + '\n';
    // Room enough but for names and notes: pages reserved and never written cost nothing.
    const std::size_t numberWidth = std::to_string(numbers.Count()).size() + 1;
    obj.reserve(obj.size() + firstSeen.size() * kLongestPositionLine + corners.size() * numberWidth + 2 * faces);
    BufferedText out(obj);
    for (const zan::VertexRecord* record : firstSeen) WritePosition(out, *record);
    auto corner = corners.begin();
    const auto names = ObjNames(world, groups);
    auto name = names.begin();
    ForEachPolygon(
        world, groups, [&](const Group&) { out.Put("g " + *name++ + '\n'); },
        [&](const VertexHandles& vertices) {
            out.Put('f');
            for (std::size_t k = 0; k < vertices.size(); ++k) {
                char* at = out.Room(1 + kNumberRoom);
                *at++ = ' ';
                out.End(WriteNumber(at, *corner++));
            }
            out.Put('\n');
        },
        [&](EntityHandle polygon, std::size_t vertices) {
            out.Put("# polygon " + std::to_string(polygon) + " has " + std::to_string(vertices) +
                    " vertices, no face\n");
        });
    out.Flush();
    return obj;
}

}  // namespace host
