// The session language on any script. `load` and `save` stay inside a
// folder of this process's own, refilled before each run with a few small
// worlds so that scripts can convert, undo and redo; a `load` or `save` that
// names a path with a folder in it is blanked, so that no script reaches the
// rest of the file system. What the session prints stays in memory.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "host/editor/session.hpp"
#include "plugin/plugin_state.hpp"
#include "tests/fuzz/fuzz_target.hpp"

namespace fs = std::filesystem;

namespace {

struct WorldFileText {
    const char* Name;
    const char* Text;
};

constexpr WorldFileText kWorlds[] = {
    {"tracks.json", R"({"tracks": [
  {"name": "Dart", "points": [[0, 0, 0], [4, -3, 0], [2, 0, 0], [4, 3, 0]]},
  {"name": "Open", "cyclic": false, "points": [[0, 0, 0], [1, 0, 0], [1, 1, 0]]},
  {"name": "Lonely", "points": [[5, 5, 5]]},
  {"name": "Huge", "points": [[1e308, 0, 0], [-1e308, 0, 0], [0, 1e308, 0]]}
], "lcid": 1031})"},
    {"dart.obj", "o Dart\nv 0 0 0\nv 4 -3 0\nv 2 0 0\nv 4 3 0\nl 1 2 3 4 1\n"},
    {"star.xyz",
     "0 5 0\n-1.1756 1.618 0\n-4.7553 1.5451 0\n-1.9021 -0.618 0\n-2.9389 -4.0451 0\n0 -2 0\n"
     "2.9389 -4.0451 0\n1.9021 -0.618 0\n4.7553 1.5451 0\n1.1756 1.618 0\n"},
    {"nan.txt", "0 0 0\nnan 1 0\n1 1 0\ninf 0 0\n"},
};

// The folder the scripts' files live in; removed when the process ends.
class SessionFolder {
public:
    SessionFolder() : path_(fs::temp_directory_path() / ("meshpatch-fuzz-session-" + std::to_string(::getpid()))) {}
    ~SessionFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    SessionFolder(const SessionFolder&) = delete;
    SessionFolder& operator=(const SessionFolder&) = delete;

    // Back to the same worlds and nothing else, so that no run sees what another saved.
    void Refill() const {
        fs::remove_all(path_);
        fs::create_directories(path_);
        for (const auto& world : kWorlds) std::ofstream(path_ / world.Name, std::ios::binary) << world.Text;
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

std::vector<std::string> WordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The script with the file arguments of `load` and `save` placed in `folder`.
std::string Confined(std::string_view script, const fs::path& folder) {
    std::string result;
    std::istringstream in{std::string(script)};
    for (std::string line; std::getline(in, line);) {
        const auto words = WordsOf(line);
        if (!words.empty() && (words[0] == "load" || words[0] == "save")) {
            line = words[0];
            for (std::size_t i = 1; i < words.size(); ++i) {
                if (words[i].find('/') != std::string::npos) {
                    line.clear();
                    break;
                }
                line += ' ' + (folder / words[i]).string();
            }
        }
        result += line + '\n';
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SessionFolder folder;
    folder.Refill();
    std::istringstream script(Confined({reinterpret_cast<const char*>(data), size}, folder.Path()));
    std::ostringstream out;
    std::ostringstream errors;
    const int status = host::RunSession(script, "fuzz.session", out, errors);
    fuzz::Require(status == 0 || status == 1, "a session ends with 0 or 1");
    // Each line of the errors is a loaded world's warning, or the one line that ended the session.
    bool named = false;
    std::istringstream lines(errors.str());
    for (std::string line; std::getline(lines, line);) {
        fuzz::Require(!named, "nothing follows the line that ended the session");
        named = line.starts_with("fuzz.session:");
        fuzz::Require(named || line.find(": warning: ") != std::string::npos, "errors are warnings or name the line");
    }
    fuzz::Require((status == 1) == named, "a failed session names its line");
    return 0;
}
