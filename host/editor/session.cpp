/*
 * Runs an editor script: each line is split into words, and the first word picks a command that
 * acts on one world and the plug-in attached to it. State carries over from line to line, so a
 * click works on what earlier lines loaded and selected. Reports and message boxes that arrive
 * while a command runs are printed through listeners, ahead of that command's own closing line.
 * The first line that throws ends the script with its number, while a failed undo or redo call is
 * only printed and the script goes on.
 */
#include "host/editor/session.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/editor/host_application.hpp"
#include "host/editor/track_names.hpp"
#include "host/files/file_error.hpp"
#include "host/files/output_files.hpp"
#include "host/files/world_io.hpp"
#include "host/files/world_reading.hpp"

namespace host {

namespace {

// A line of the script that cannot run.
class SessionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Hex(std::int32_t value) {
    char text[16];
    // The cast keeps a negative HRESULT at eight digits: -2147467259 prints as 0x80004005.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

void PrintTrail(std::ostream& out, const std::string& trail) {
    std::size_t start = 0;
    while (true) {
        // On the last entry end is npos, and substr cuts the oversized length to what is left. An
        // empty trail still prints one empty entry.
        const std::size_t end = trail.find("\r\n", start);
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

}  // namespace

// What `fail` can make fail: every operation the host counts, by name.
std::span<const std::string_view> FailableOperations() {
    // Built once and kept for the life of the process, so the returned span stays valid after the
    // call.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> sorted;
        for (const auto& operation : kHostOperations) sorted.push_back(operation.second);
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return names;
}

// Written by hand beside the branches of Session::Run, so a command added or changed there has to
// be changed here too.
std::string_view SessionCommands() {
    return "Commands, one a line; a '#' that starts a word starts a comment, and \"a b\" in double\n"
           "quotes is one word:\n"
           "  load WORLD            add the tracks of a world file (.json, .obj, .txt, .xyz)\n"
           "  select track NAME     select a track by the name `show world` gives it (NAME#K: the K-th\n"
           "                        of several tracks named NAME)\n"
           "  select group NAME     select a group in the world; `select none` clears the selection\n"
           "  click [KEY]           press the button; with KEY, a click event carrying that key\n"
           "  undo, redo            the editor's undo and redo of the plug-in's steps\n"
           "  lcid N                the application's locale changes (SetApplicationLCID)\n"
           "  root N, index N       SetRootGroup, MyPluginIndex\n"
           "  save OUT.obj          write the groups in the world (- the standard output)\n"
           "  show WHAT             world (its tracks, then its groups), messages, caption, menu,\n"
           "                        tooltip or undo\n"
           "  fail OPERATION K      the K-th call of a host operation from now on fails\n";
}

namespace {

std::string KnownOperations() {
    std::string known;
    for (std::string_view operation : FailableOperations())
        known += (known.empty() ? "" : ", ") + std::string(operation);
    return known;
}

// A name as a script would write it: in quotes when it has white space or
// quotes in it, starts a comment, or is empty.
std::string AsScriptWord(const std::string& name) {
    // Only a leading '#' or '"' matters, as Words gives them a meaning nowhere else in an unquoted
    // word: a#b needs no quotes, #a does.
    const bool plain = !name.empty() && name[0] != '#' && name[0] != '"' &&
                       std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    return plain ? Escaped(name) : Quoted(name);
}

std::int32_t ParseInt(const std::string& word) {
    std::size_t used = 0;
    long value = 0;
    try {
        // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is 8.
        value = std::stol(word, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    // For 12x only 2 of 3 characters are used, so it is refused. The range test matters where long
    // has 64 bits: 0xFFFFFFFF is then read as 4294967295 and refused here, not turned into -1.
    if (used != word.size() || value < INT32_MIN || value > INT32_MAX)
        throw SessionError(QuotedShort(word) + " is not a 32-bit number");
    return static_cast<std::int32_t>(value);
}

class Session {
public:
    // The plug-in is already attached when this body runs, because application_ is built with the
    // members; the listeners hear only what comes after that. They capture this, so the session
    // must stay where it was built.
    Session(std::ostream& out, std::string_view scriptName, std::function<void(const std::string&)> warn,
            StepProgress* progress)
        : out_(out), script_(scriptName), warn_(std::move(warn)), progress_(progress) {
        // Heard while a click runs: its line goes first.
        world_->SetReportListener({[this](const ReportedMessage& m) { PrintMessage(OutDuringStep(), m); },
                                   [this](const ReportedError& e) { PrintError(OutDuringStep(), e); }});
        application_.Plugin().WatchMessageBoxes([this](const ShownMessageBox& box) {
            OutDuringStep() << "message: " << box.Caption << ": " << box.Text << '\n';
        });
    }

    void Run(const std::vector<std::string>& words) {
        const std::string& command = words[0];
        // Counts as the script's author does: words[0] is the command, so argument(1) is the first
        // word after it. It throws when the word is missing, which makes a later plain words[1]
        // valid.
        const auto argument = [&](std::size_t i) -> const std::string& {
            if (words.size() <= i) throw SessionError(QuotedShort(command) + " needs more arguments");
            return words[i];
        };
        const auto noMoreThan = [&](std::size_t n) {
            // The command itself is not counted: with n = 1, two words pass and three do not.
            if (words.size() > n + 1) throw SessionError("too many arguments for " + QuotedShort(command));
        };
        if (command == "load") {
            noMoreThan(1);
            ReadingMeasure reading(progress_, "reading " + Printable(argument(1)));
            const auto tracks = LoadWorldFile(argument(1), World(), {reading.Progress(), warn_});
            // Remembered so that Save can refuse to write over it.
            loaded_.push_back(words[1]);
            out_ << "loaded " << tracks.size() << (tracks.size() == 1 ? " track" : " tracks") << " from "
                 << AsScriptWord(words[1]) << '\n';
        } else if (command == "lcid") {
            noMoreThan(1);
            const std::int32_t lcid = ParseInt(argument(1));
            // The world has the new locale before the plug-in is told of the change. The number
            // was parsed first, so a bad one changes neither.
            World().SetLcid(lcid);
            Plugin().SetApplicationLCID(lcid);
        } else if (command == "select") {
            Select(words);
        } else if (command == "click") {
            noMoreThan(1);
            // The selection is read before the click, since the measures must be known when the
            // step starts. Anything but a selected track gives an empty list. The step stays in
            // scope until the plug-in's call has returned.
            const Selection selected = World().CurrentSelection();
            const ShownStep step(progress_, selected.Type == kSelectionTrack && World().IsTrack(selected.Entity)
                                                ? ClickMeasures(World(), selected.Entity)
                                                : std::vector<ProgressMeasure>{});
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
            // Asking for the second argument first also proves that words[1] is there for the
            // lines below.
            const std::int32_t k = ParseInt(argument(2));
            if (k < 1) throw SessionError("the call to fail is counted from 1");
            // A misspelt name would otherwise leave a script waiting for a failure that never
            // comes, so it is refused with the list of known names.
            if (!HostOperationNamed(words[1]))
                throw SessionError("the host has no operation " + QuotedShort(words[1]) + "; fail knows " +
                                   KnownOperations());
            World().Calls().FailOn(words[1], k);
        } else {
            throw SessionError("unknown command " + QuotedShort(command));
        }
    }

private:
    host::World& World() { return *world_; }
    // Ends the progress display before anything is written, so that a report does not land in the
    // middle of it. The listeners stay set between steps, so this can also run when no step is
    // shown. Without a progress object it is plain out_.
    std::ostream& OutDuringStep() {
        if (progress_) progress_->End();
        return out_;
    }
    PluginClient& Plugin() { return application_.Plugin(); }

    void Select(const std::vector<std::string>& words) {
        // Exactly two words are needed here, so a track that is itself called none can still be
        // selected with `select track none`.
        if (words.size() == 2 && words[1] == "none") {
            World().ClearSelection();
            return;
        }
        if (words.size() != 3 || (words[1] != "track" && words[1] != "group"))
            throw SessionError("select takes 'track NAME', 'group NAME' or 'none'");
        if (words[1] == "track") {
            // Handle 0 means that no track was found.
            const EntityHandle track = FindTrackNamed(World(), words[2]);
            if (track == 0) throw SessionError("no track " + QuotedShort(words[2]));
            World().Select(kSelectionTrack, track);
            return;
        }
        // The first group with the name wins; a later group of the same name cannot be reached by
        // this command.
        for (EntityHandle group : World().GroupsInWorld()) {
            if (World().GetGroup(group).Name == words[2]) {
                World().Select(kSelectionGroup, group);
                return;
            }
        }
        throw SessionError("no group " + QuotedShort(words[2]) + " in the world");
    }

    // As `meshpatch convert` keeps its input, a session keeps what it reads.
    void Save(const std::string& file) {
        // Both tests come before any output is prepared, so a refused save leaves the disk as it
        // was.
        if (WouldReplace(file, script_))
            throw SessionError(AsScriptWord(file) + " is the running script; save elsewhere");
        for (const auto& loaded : loaded_)
            if (WouldReplace(file, loaded))
                throw SessionError(AsScriptWord(file) + " is a loaded world file; save elsewhere");
        {
            // The inner block ends this step before the closing line is printed.
            const ShownStep step(progress_, "writing " + Printable(file));
            OutputFiles output;
            // The whole text is made before Commit, so a failure while making it never gets that
            // far.
            output.Add(file, WorldToObj(World()));
            output.Commit();
        }
        out_ << "saved " << AsScriptWord(file) << '\n';
    }

    // Catches only the plug-in's reported failure, which a script may provoke on purpose with
    // `fail`. Other exceptions go up to RunSession and end the script.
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
            const auto tracks = World().Tracks();
            // names[i] is used for tracks[i], so both calls must give the tracks in the same
            // order, with no change to the world between them.
            const auto names = PickingNames(World());
            for (std::size_t i = 0; i < tracks.size(); ++i) {
                const Track& t = World().GetTrack(tracks[i]);
                // An open track of four points prints as "4 points, open"; a cyclic one has no
                // suffix.
                out_ << "track " << AsScriptWord(names[i]) << ' ' << t.Points.size()
                     << (t.Points.size() == 1 ? " point" : " points") << (t.Cyclic ? "" : ", open") << '\n';
            }
            for (EntityHandle group : World().GroupsInWorld()) {
                const Group& g = World().GetGroup(group);
                // The number after a group's name is its count of polygons.
                out_ << "group " << AsScriptWord(g.Name) << ' ' << g.Polygons.size() << '\n';
            }
        } else if (what == "messages") {
            // All messages come first and then all errors, so this listing does not show how the
            // two kinds followed each other. What the listeners printed earlier is printed again.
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
    std::function<void(const std::string&)> warn_;
    // May be null, when no progress is shown.
    StepProgress* progress_;
    // Must stay above application_, whose initializer uses it: members are built in the order of
    // their declaration. In reverse, the plug-in goes first, while the world and the output are
    // still there.
    std::shared_ptr<host::World> world_ = std::make_shared<host::World>();
    HostApplication application_{world_};
};

// The words of a script line. White space separates them; a word that
// starts with '"' runs to the next '"' that no backslash escapes (a
// backslash before a quote or a backslash stands for that character, other
// backslashes for themselves); a '#' that starts a word starts a comment.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    // Reads line[i] without a check, so each use tests i against the size first.
    const auto space = [&] { return std::isspace(static_cast<unsigned char>(line[i])) != 0; };
    while (true) {
        while (i < line.size() && space()) ++i;
        // Tested only where a word would begin, so in `load a#b` the '#' is part of the name.
        if (i == line.size() || line[i] == '#') return words;
        // Added before its characters are read, so that "" gives an empty word and not none.
        std::string& word = words.emplace_back();
        if (line[i] != '"') {
            while (i < line.size() && !space()) word += line[i++];
            continue;
        }
        // The first ++i steps over the opening quote.
        for (++i;; ++i) {
            if (i == line.size()) throw SessionError("the quoted word " + QuotedShort(word) + " has no closing '\"'");
            if (line[i] == '"') break;
            // Skips the backslash so that the next line adds the character behind it: "a\"b" gives
            // a"b, while "C:\dir" keeps its backslash because d is neither a quote nor a
            // backslash.
            if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
            word += line[i];
        }
        // Steps over the closing quote; "a"b is refused and not read as two words or as ab.
        if (++i < line.size() && !space())
            throw SessionError("a quoted word ends at white space, not at " + QuotedShort(line.substr(i, 1)));
    }
}

}  // namespace

int RunSession(std::istream& script, std::string_view scriptName, std::ostream& out, std::ostream& errors,
               const SessionOptions& options) {
    // Built outside the try below, so a plug-in that cannot be loaded throws to the caller and is
    // not blamed on a script line.
    Session session(
        out, scriptName,
        [&](const std::string& warning) {
            // Flushed first so that, where both streams end up in one place, the warning follows
            // the output that came before it.
            out.flush();
            errors << options.ErrorPrefix << warning << '\n';
        },
        options.Progress);
    std::string line;
    // Empty and comment lines are counted too, so the number in an error matches the script file.
    for (int number = 1; std::getline(script, line); ++number) {
        // getline takes away only the '\n', so a script with CRLF line ends keeps a '\r' here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte order mark can stand only at the start of the script. The view points into line
        // and lasts until the next getline.
        const std::string_view text = number == 1 ? WithoutByteOrderMark(line) : std::string_view(line);
        try {
            // Splitting is inside the try as well, so a missing closing quote is reported with its
            // line number.
            const auto words = Words(text);
            if (!words.empty()) session.Run(words);
        } catch (const std::exception& e) {
            out.flush();
            errors << options.ErrorPrefix << Printable(scriptName) << ':' << number << ": " << e.what() << '\n';
            // Later lines do not run, but what earlier lines did, such as a saved file, stays.
            return 1;
        }
    }
    return 0;
}

}  // namespace host
