/*
 * Runs a line-based script against a host application and the plug-in it drives. RunSession splits
 * each line into words, skips blank lines and comments, and hands the rest to a single Session,
 * whose world, selection and undo state carry over from command to command. Reports and message
 * boxes are printed by listeners installed at construction, so they appear among the results of
 * the commands that cause them. The first command that throws ends the run with its line number on
 * the error stream, whereas a failed plug-in call during undo or redo is printed and the script
 * goes on.
 */
#include "host/session.hpp"

#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_application.hpp"
#include "host/output_files.hpp"
#include "host/world_io.hpp"

namespace host {

namespace {

// A line of the script that cannot run.
class SessionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cast to unsigned gives negative codes their usual form: -2147467259 prints as 0x80004005.
std::string Hex(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// Prints one line for each part between CR LF pairs. An empty trail still prints one line, with
// nothing after the label.
void PrintTrail(std::ostream& out, const std::string& trail) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = trail.find("\r\n", start);
        // For the last part end is npos, and npos - start is still at least the length left, so
        // substr takes the rest.
        out << "  trail: " << trail.substr(start, end - start) << '\n';
        if (end == std::string::npos) break;
        start = end + 2;
    }
}

void PrintMessage(std::ostream& out, const ReportedMessage& message) {
    out << "host message " << message.Kind << ": " << message.Text << '\n';
}

void PrintError(std::ostream& out, const ReportedError& error) {
    out << "host error " << Hex(error.Number) << ": " << error.Description << '\n';
    PrintTrail(out, error.Source);
}

// Base 0 lets the word choose its own base: 1033 and 0x409 give the same number, and 010 is 8.
std::int32_t ParseInt(const std::string& word) {
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(word, &used, 0);
    } catch (const std::exception&) {
        // Reached when there are no digits or the number overflows long. Words are not empty, so 0
        // differs from the length and the check below reports the word.
        used = 0;
    }
    // Catches trailing characters, as in 12x where 2 of 3 are used, and values outside 32 bits
    // where long is wider.
    if (used != word.size() || value < INT32_MIN || value > INT32_MAX)
        throw SessionError("'" + word + "' is not a 32-bit number");
    return static_cast<std::int32_t>(value);
}

class Session {
public:
    Session(std::ostream& out, std::string_view scriptName) : out_(out), script_(scriptName) {
        // The listeners capture this, so the Session must stay at one address while the world and
        // the plug-in can still call them.
        world_->SetReportListener({[this](const ReportedMessage& m) { PrintMessage(out_, m); },
                                   [this](const ReportedError& e) { PrintError(out_, e); }});
        application_.Plugin().WatchMessageBoxes(
            [this](const ShownMessageBox& box) { out_ << "message: " << box.Caption << ": " << box.Text << '\n'; });
    }

    // Expects at least one word, the command itself; RunSession skips lines without any.
    void Run(const std::vector<std::string>& words) {
        const std::string& command = words[0];
        const auto argument = [&](std::size_t i) -> const std::string& {
            if (words.size() <= i) throw SessionError("'" + command + "' needs more arguments");
            return words[i];
        };
        // The limit leaves out the command word, so noMoreThan(1) lets two words pass. Too few are
        // caught separately, when argument is asked for one that is not there.
        const auto noMoreThan = [&](std::size_t n) {
            if (words.size() > n + 1) throw SessionError("too many arguments for '" + command + "'");
        };
        if (command == "load") {
            noMoreThan(1);
            const auto tracks = LoadWorldFile(argument(1), World());
            // Remembered only once the file has loaded; from then on Save refuses to overwrite it.
            loaded_.push_back(words[1]);
            out_ << "loaded " << tracks.size() << (tracks.size() == 1 ? " track" : " tracks") << " from " << words[1]
                 << '\n';
        } else if (command == "lcid") {
            noMoreThan(1);
            const std::int32_t lcid = ParseInt(argument(1));
            // Both sides are given the number, so that the world and the plug-in agree on the
            // locale.
            World().SetLcid(lcid);
            Plugin().SetApplicationLCID(lcid);
        } else if (command == "select") {
            Select(words);
        } else if (command == "click") {
            noMoreThan(1);
            if (words.size() == 1)
                Plugin().ClickButton();
            else
                Plugin().RaiseButtonClick(words[1]);
        } else if (command == "undo" || command == "redo") {
            noMoreThan(0);
            UndoOrRedo(command == "undo");
        } else if (command == "root") {
            noMoreThan(1);
            Plugin().SetRootGroup(ParseInt(argument(1)));
        } else if (command == "index") {
            noMoreThan(1);
            Plugin().SetPluginIndex(ParseInt(argument(1)));
        } else if (command == "save") {
            noMoreThan(1);
            Save(argument(1));
        } else if (command == "show") {
            noMoreThan(1);
            Show(argument(1));
        } else if (command == "fail") {
            noMoreThan(2);
            const std::int32_t k = ParseInt(argument(2));
            if (k < 1) throw SessionError("the call to fail is counted from 1");
            World().Calls().FailOn(argument(1), k);
        } else {
            throw SessionError("unknown command '" + command + "'");
        }
    }

private:
    host::World& World() { return *world_; }
    PluginClient& Plugin() { return application_.Plugin(); }

    // The word count tells the forms apart, so "select none" clears the selection while "select
    // track none" looks for a track of that name.
    void Select(const std::vector<std::string>& words) {
        if (words.size() == 2 && words[1] == "none") {
            World().ClearSelection();
            return;
        }
        if (words.size() != 3 || (words[1] != "track" && words[1] != "group"))
            throw SessionError("select takes 'track NAME', 'group NAME' or 'none'");
        if (words[1] == "track") {
            const EntityHandle track = World().FindTrack(words[2]);
            // Handle 0 means that no track was found, so it must not reach Select.
            if (track == 0) throw SessionError("no track named '" + words[2] + "'");
            World().Select(kSelectionTrack, track);
            return;
        }
        // Only groups that GroupsInWorld lists can be selected. If several share the name, the
        // first one listed is taken.
        for (EntityHandle group : World().GroupsInWorld()) {
            if (World().GetGroup(group).Name == words[2]) {
                World().Select(kSelectionGroup, group);
                return;
            }
        }
        throw SessionError("no group named '" + words[2] + "' in the world");
    }

    // As `meshpatch convert` keeps its input, a session keeps what it reads.
    void Save(const std::string& file) {
        // These checks come before any output is prepared, so a refused save leaves the files as
        // they were.
        if (WouldReplace(file, script_))
            throw SessionError("'" + file + "' is the running script; save elsewhere");
        for (const auto& loaded : loaded_)
            if (WouldReplace(file, loaded))
                throw SessionError("'" + file + "' is a loaded world file; save elsewhere");
        OutputFiles output;
        output.Add(file, WorldToObj(World()));
        output.Commit();
        // Printed after Commit has returned, so a commit that throws does not announce a saved
        // file.
        out_ << "saved " << file << '\n';
    }

    // A failed plug-in call is a result that a script may want to show, so it is printed in the
    // style of a host error and the session continues. Other exceptions pass through to RunSession
    // and end it.
    void UndoOrRedo(bool undo) {
        try {
            undo ? application_.Undo() : application_.Redo();
        } catch (const PluginCallFailed& failure) {
            out_ << "call failed " << Hex(failure.HResult()) << ": " << failure.Error().Description << '\n';
            PrintTrail(out_, failure.Error().Source);
        }
    }

    void Show(const std::string& what) {
        if (what == "world") {
            for (EntityHandle group : World().GroupsInWorld()) {
                const Group& g = World().GetGroup(group);
                out_ << "group " << g.Name << ' ' << g.Polygons.size() << '\n';
            }
        } else if (what == "messages") {
            // Repeats the stored reports in the listeners' format, but with the messages before
            // the errors, so the order of arrival between the two kinds is not kept.
            for (const auto& message : World().Messages()) PrintMessage(out_, message);
            for (const auto& error : World().Errors()) PrintError(out_, error);
        } else if (what == "caption") {
            out_ << "caption: " << Plugin().Caption() << '\n';
        } else if (what == "menu") {
            out_ << "menu: " << Plugin().ViewMenuEntry() << '\n';
        } else if (what == "tooltip") {
            out_ << "tooltip: " << Plugin().ButtonToolTip() << '\n';
        } else if (what == "undo") {
            out_ << "undo " << application_.UndoCount() << " redo " << application_.RedoCount() << '\n';
        } else {
            throw SessionError("show takes world, messages, caption, menu, tooltip or undo");
        }
    }

    std::ostream& out_;
    std::filesystem::path script_;
    std::vector<std::filesystem::path> loaded_;
    // Must stay declared before application_, which is built from it: members are initialised in
    // order of declaration.
    std::shared_ptr<host::World> world_ = std::make_shared<host::World>();
    HostApplication application_{world_};
};

// Splits at whitespace and knows no quoting, so a name or path containing a space arrives as two
// words.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

// Returns 0 when the whole script ran and 1 at the first command that failed; the lines after that
// one are not run.
int RunSession(std::istream& script, std::string_view scriptName, std::ostream& out, std::ostream& errors) {
    Session session(out, scriptName);
    std::string line;
    // Skipped lines are counted too, so the number in an error matches the line in the script.
    for (int number = 1; std::getline(script, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto words = Words(line);
        // A # opens a comment only at the start of the first word; later in a line it is part of
        // an argument.
        if (words.empty() || words[0].starts_with('#')) continue;
        try {
            session.Run(words);
        } catch (const std::exception& e) {
            // Flushed first so that the results of earlier commands come before the error when
            // both streams go to the same place.
            out.flush();
            errors << scriptName << ':' << number << ": " << e.what() << '\n';
            return 1;
        }
    }
    return 0;
}

}  // namespace host
