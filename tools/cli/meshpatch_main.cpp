// meshpatch: the plug-in's conversion without the editor. The plug-in is
// loaded into a host application over a world read from a file, the track is
// selected and the button pressed, as a user of the editor would.
//
//   meshpatch convert INPUT... [--track NAME | --all] [-o OUT.obj] [--svg OUT.svg] [--stats] [--force]
//   meshpatch demo [--out DIR]
//   meshpatch session SCRIPT|-
//   meshpatch --version
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/editor/session.hpp"
#include "host/editor/step_progress.hpp"
#include "host/files/file_error.hpp"
#include "host/files/interruption.hpp"
#include "host/files/output_files.hpp"
#include "host/files/world_io.hpp"
#include "tools/cli/demo_outlines.hpp"
#include "tools/cli/plugin_conversion.hpp"
#include "tools/cli/progress_line.hpp"
#include "tools/cli/terminal.hpp"

namespace {

namespace fs = std::filesystem;
using meshpatch::ConversionError;

// Filled by CLI11 in main and checked by CheckConvertOptions before Convert sees it. An empty
// optional means the option was not given, which is how a default OBJ name or the lack of a
// drawing is decided.
struct ConvertOptions {
    std::vector<fs::path> Inputs;
    std::optional<std::string> Track;
    bool All = false;
    std::optional<fs::path> Obj;
    std::optional<fs::path> Svg;
    bool Stats = false;
    bool Force = false;
};

// One input: its world, the tracks to convert in it and where its OBJ goes.
struct Job {
    fs::path Input;
    // Shared because ConvertWithPlugin takes the world as a shared pointer. It starts empty and
    // LoadWorldFile fills it.
    std::shared_ptr<host::World> World = std::make_shared<host::World>();
    std::vector<host::EntityHandle> Tracks;
    fs::path Obj;
};

struct Output {
    fs::path File;
    std::string Role;  // for messages: "-o", "--svg", "the OBJ of star.xyz"
};

// Outputs go to the current folder; ".mesh" keeps an OBJ input from being
// overwritten by its own result.
fs::path DefaultObj(const fs::path& input) { return input.stem().string() + ".mesh.obj"; }

// Only the bare "-" counts; "./-" is a different path and names a file.
bool IsStandardOutput(const fs::path& file) { return file == "-"; }

[[noreturn]] void RefusedReadOnly(const host::ReadOnlyOutput& refused) {
    throw ConversionError(std::string(refused.what()) + "; --force replaces it");
}

// Before any conversion, so that a long one is not in vain.
void RefuseToReplace(const std::vector<Job>& jobs, const std::vector<Output>& outputs, bool force) {
    // Each output is held against the inputs and the outputs before it, so every pair is compared
    // once: with three outputs, 1 with 0, then 2 with 0 and 1.
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const fs::path& file = outputs[k].File;
        try {
            // --force lifts this test alone. Overwriting an input or naming one file twice is
            // refused with it as well.
            if (!force) host::RefuseReadOnly(file);
        } catch (const host::ReadOnlyOutput& refused) {
            RefusedReadOnly(refused);
        }
        // All inputs are compared, not just the output's own, since the OBJ of one input may have
        // the name of another.
        for (const Job& job : jobs)
            if (host::WouldReplace(file, job.Input))
                throw ConversionError(file.string() + (jobs.size() == 1 ? " is the input" : " is an input") +
                                      "; choose another output");
        for (std::size_t earlier = 0; earlier < k; ++earlier) {
            if (IsStandardOutput(file) && IsStandardOutput(outputs[earlier].File))
                throw ConversionError(outputs[earlier].Role + " and " + outputs[k].Role +
                                      " both name the standard output; write one of them to a file");
            if (host::WouldReplace(file, outputs[earlier].File))
                throw ConversionError(outputs[earlier].Role + " and " + outputs[k].Role + " name the same file, " +
                                      file.string());
        }
    }
}

// The world file's warnings on the error stream, and how far a long one has been read.
host::ReadingWatch WatchReading(host::ReadingMeasure& reading) {
    // Warnings go to the error stream so that they cannot end up inside an OBJ or SVG sent to the
    // standard output.
    return {reading.Progress(), [](const std::string& warning) { std::cerr << "meshpatch: " << warning << '\n'; }};
}

// Every input is read and its tracks chosen before anything is converted, so a bad last file stops
// the run before any work on the first.
std::vector<Job> LoadJobs(const ConvertOptions& options, host::StepProgress* progress) {
    std::vector<Job> jobs;
    for (const fs::path& input : options.Inputs) {
        // The reference holds only for this round: the next emplace_back may move the jobs
        // elsewhere.
        Job& job = jobs.emplace_back();
        job.Input = input;
        // With -o there is just one input, which CheckConvertOptions has made sure of, so two jobs
        // cannot share this name through the option.
        job.Obj = options.Obj.value_or(DefaultObj(input));
        host::ReadingMeasure reading(progress, "reading " + host::Printable(input.string()));
        const auto tracks = host::LoadWorldFile(input, *job.World, WatchReading(reading));
        if (tracks.empty()) throw ConversionError(input.string() + " holds no track");
        // Without --all each input yields one track, and ChooseTrack throws when the choice is not
        // clear.
        job.Tracks = options.All ? tracks
                                 : std::vector{meshpatch::ChooseTrack(*job.World, options.Track, input.string())};
    }
    return jobs;
}

// The list serves the checks and the choice of stream for the summaries. Convert stages the files
// from the jobs and options themselves, so a new kind of output has to be added in both places.
std::vector<Output> OutputsOf(const std::vector<Job>& jobs, const ConvertOptions& options) {
    std::vector<Output> outputs;
    for (const Job& job : jobs) outputs.push_back({job.Obj, options.Obj ? "-o" : "the OBJ of " + job.Input.string()});
    if (options.Svg) outputs.push_back({*options.Svg, "--svg"});
    return outputs;
}

bool WritesStandardOutput(const std::vector<Output>& outputs) {
    return std::any_of(outputs.begin(), outputs.end(),
                       [](const Output& output) { return IsStandardOutput(output.File); });
}

// Stages `file`, made by `make`, shown as `what` while both run.
template <class Make>
void Stage(host::OutputFiles& files, const fs::path& file, const std::string& what, host::StepProgress* progress,
           Make&& make) {
    // The step lasts until the function returns, so it covers making the content as well as
    // staging it.
    const host::ShownStep step(progress, what + " " + host::Printable(file.string()));
    try {
        // RefuseToReplace has looked at the file already, but a long conversion may lie between; a
        // refusal at this point gets the same advice about --force.
        files.Add(file, make());
    } catch (const host::ReadOnlyOutput& refused) {
        RefusedReadOnly(refused);
    }
}

// Every file is staged before the first is put in place, and the summary
// lines follow only then: a failed run writes nothing and claims nothing.
int Convert(const ConvertOptions& options, host::StepProgress* progress) {
    const std::vector<Job> jobs = LoadJobs(options, progress);
    const std::vector<Output> outputs = OutputsOf(jobs, options);
    // This needs the loaded jobs for their inputs and must come before the first conversion.
    RefuseToReplace(jobs, outputs, options.Force);
    host::OutputFiles files(options.Force ? host::ReadOnlyFiles::Replaced : host::ReadOnlyFiles::Refused);
    std::vector<std::string> summaries;
    for (const Job& job : jobs) {
        std::vector<meshpatch::Conversion> conversions;
        // The tracks of one input are converted one after another in the same world, each adding
        // its group to it. The OBJ is therefore made after this loop and not inside it.
        for (host::EntityHandle track : job.Tracks) {
            conversions.push_back(meshpatch::ConvertWithPlugin(job.World, track, progress));
            for (const auto& warning : meshpatch::ConversionWarnings(*job.World, conversions.back()))
                std::cerr << "meshpatch: warning: " << warning << '\n';
        }
        Stage(files, job.Obj, "writing", progress, [&] { return host::WorldToObj(*job.World); });
        std::vector<fs::path> written{job.Obj};
        if (options.Svg) {
            // The front conversion is the only one here, because --svg is refused with several
            // inputs or with --all.
            Stage(files, *options.Svg, "drawing", progress,
                  [&] { return meshpatch::ConversionSvg(*job.World, conversions.front()); });
            written.push_back(*options.Svg);
        }
        // Only collected for now: the lines say "wrote", which is not true until Commit has
        // returned.
        for (const auto& conversion : conversions)
            summaries.push_back(meshpatch::Summary(*job.World, conversion, written) +
                                (options.Stats ? meshpatch::Statistics(conversion) : ""));
    }
    {
        // The enclosing block ends this step before the summaries are printed.
        const host::ShownStep step(progress, "putting the outputs in place");
        files.Commit();
    }
    // When an OBJ or SVG goes to the standard output, the summaries would spoil it, so they move
    // to the error stream.
    std::ostream& out = WritesStandardOutput(outputs) ? std::cerr : std::cout;
    for (const auto& summary : summaries) out << summary << '\n';
    return 0;
}

// The folder the demo writes into, made when missing.
void MakeFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        throw ConversionError(host::Printable(folder.string()) + ": is a file, not a folder");
    // An existing folder is no error here, though the call returns false for it, so the error code
    // is tested and not the result.
    fs::create_directories(folder, error);
    if (error) throw ConversionError(host::Printable(folder.string()) + ": cannot make the folder: " + error.message());
}

// The folder is made first and stays even if a conversion then fails. The files are committed
// together once all outlines are converted.
int Demo(const fs::path& folder, host::StepProgress* progress) {
    MakeFolder(folder);
    const auto outlines = meshpatch::DemoOutlines();
    host::OutputFiles files;
    std::vector<std::string> summaries;
    for (const auto& outline : outlines) {
        auto world = std::make_shared<host::World>();
        const auto track = world->AddTrack(outline.Name, outline.Points, true);
        const auto conversion = meshpatch::ConvertWithPlugin(world, track, progress);
        // The outline's name becomes the file name: "dart" gives dart.obj and dart.svg in the
        // folder.
        const fs::path obj = folder / (outline.Name + ".obj"), svg = folder / (outline.Name + ".svg");
        files.Add(obj, host::WorldToObj(*world));
        files.Add(svg, meshpatch::ConversionSvg(*world, conversion));
        summaries.push_back(meshpatch::Summary(*world, conversion, {obj, svg}));
    }
    files.Commit();
    std::cout << "meshpatch demo: " << outlines.size() << " example outlines into " << folder.generic_string() << '\n';
    for (const auto& summary : summaries) std::cout << summary << '\n';
    std::cout << "Open the .svg files to see the triangles, the .obj files in any 3D viewer.\n";
    return 0;
}

// The script's commands decide the exit status through RunSession; only a script that cannot be
// opened throws here.
int Session(const std::string& script, host::StepProgress* progress) {
    const host::SessionOptions options{"meshpatch: ", progress};
    if (script == "-") return host::RunSession(std::cin, "<stdin>", std::cout, std::cerr, options);
    std::error_code ignored;
    // Opening a folder as a file succeeds on some systems and fails only on reading, so it is
    // refused by name first. If the query itself fails, the open below reports the problem.
    if (fs::is_directory(script, ignored))
        throw ConversionError(host::Printable(script) + ": is a folder, not a session script");
    // Binary mode hands the script's line ends on unchanged on Windows too.
    std::ifstream in(script, std::ios::binary);
    if (!in) throw ConversionError(host::Printable(script) + ": cannot open the session script");
    return host::RunSession(in, script, std::cout, std::cerr, options);
}

// What was written to the standard output and error must have arrived: a
// summary lost on a full disk is a failed run. Returns the exit status.
int Finish(int status) {
    // The flush finds an error in what was still buffered, and ferror one from an earlier write
    // that has gone unnoticed.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // Kept at once, because the writing below may change errno.
        const int error = errno;
        std::cerr << "meshpatch: cannot write the standard output: " << std::strerror(error) << '\n';
        status = 1;
    }
    // There is no stream left to report this on, so the exit status alone tells of it.
    if (std::fflush(stderr) != 0 || std::ferror(stderr)) status = 1;
    return status;
}

// These words must match the add_subcommand calls in main and the list below. One missing here
// would be refused before CLI11 ever saw it.
constexpr std::array<std::string_view, 3> kSubcommands = {"convert", "demo", "session"};
constexpr const char* kSubcommandList = "convert, demo or session";

bool IsSubcommand(std::string_view word) {
    return std::find(kSubcommands.begin(), kSubcommands.end(), word) != kSubcommands.end();
}

// CLI11 would only say that a subcommand is required, or that the word was
// not expected.
void RefuseMissingOrUnknownSubcommand(int argc, char** argv) {
    // The errors thrown here are CLI11's own types, so main's handler treats them like any other
    // bad command line.
    if (argc < 2)
        throw CLI::RequiredError(std::string("a subcommand is required: ") + kSubcommandList,
                                 CLI::ExitCodes::RequiredError);
    // A first word starting with a dash, such as --help or --version, is left to CLI11. An empty
    // word counts as unknown.
    if (argv[1][0] != '-' && !IsSubcommand(argv[1]))
        throw CLI::ExtrasError("unknown subcommand " + host::Quoted(argv[1]) + "; choose " + kSubcommandList,
                               CLI::ExitCodes::ExtrasError);
}

// What the options cannot say for themselves.
void CheckConvertOptions(const ConvertOptions& options) {
    // With several inputs each result would go to the same file.
    if (options.Obj && options.Inputs.size() > 1)
        throw CLI::ValidationError(
            "-o names one file: give one INPUT, or leave -o out and each INPUT is written to "
            "its stem + .mesh.obj");
    // --all is refused even for a file with a single track, since this is decided before the file
    // is read.
    if (options.Svg && (options.Inputs.size() > 1 || options.All))
        throw CLI::ValidationError("--svg draws one conversion: give one INPUT and no --all");
}

void CheckDemoFolder(const fs::path& folder) {
    // The default is not empty, so an empty folder can only come from the command line.
    if (folder.empty()) throw CLI::ValidationError("--out names a folder: give it a name, or leave --out out");
}

// The help that goes with a bad command line: the subcommand's, once it is named.
std::string HelpFor(int argc, char** argv) {
    // Only the first word is looked at, as in RefuseMissingOrUnknownSubcommand; a line opening
    // with an option gets the general help.
    if (argc >= 2 && IsSubcommand(argv[1])) return std::string("meshpatch ") + argv[1] + " --help";
    return "meshpatch --help";
}

}  // namespace

int main(int argc, char** argv) {
    host::interruption::Install();
    CLI::App app{"Fills closed tracks with triangles through the Meshpatch plug-in.", "meshpatch"};
    app.set_version_flag("--version", "meshpatch " MESHPATCH_VERSION);
    // Still needed for a line that opens with an option, which RefuseMissingOrUnknownSubcommand
    // lets through.
    app.require_subcommand(1);

    // CLI11 keeps references to these variables and writes to them in app.parse, so they have to
    // live at least until then.
    ConvertOptions convert;
    auto* convertCommand = app.add_subcommand(
        "convert", "Convert tracks of world files (.json, .obj, .txt, .xyz) into OBJ meshes");
    convertCommand->add_option("INPUT", convert.Inputs, "World files")->required();
    auto* trackOption = convertCommand->add_option(
        "--track", convert.Track, "The track to convert in each INPUT (needed when one holds several)");
    // CLI11 itself refuses --all together with --track, so LoadJobs need not settle which one
    // wins.
    convertCommand->add_flag("--all", convert.All, "Convert every track of each INPUT")->excludes(trackOption);
    convertCommand->add_option("-o,--output", convert.Obj,
                               "OBJ file to write, - for the standard output (one INPUT only; default: INPUT's "
                               "stem + .mesh.obj here)");
    convertCommand->add_option("--svg", convert.Svg,
                               "Also draw the outline and its triangles into this SVG file, - for the standard "
                               "output (one INPUT and one track only)");
    convertCommand->add_flag("--stats", convert.Stats, "Also print the host calls and the conversion's own time");
    convertCommand->add_flag("--force", convert.Force, "Replace outputs that are read-only, too");

    fs::path demoFolder = "meshpatch-demo";
    auto* demoCommand = app.add_subcommand("demo", "Convert the built-in example outlines into OBJ and SVG files");
    demoCommand->add_option("--out", demoFolder, "Folder for the files")->capture_default_str();

    std::string script;
    auto* sessionCommand = app.add_subcommand("session", "Run a scripted editor session, one command a line");
    sessionCommand->add_option("SCRIPT", script, "Session script, or - for the standard input")->required();
    sessionCommand->footer(std::string(host::SessionCommands()));

    try {
        // Before app.parse, whose own messages for these two cases say less.
        RefuseMissingOrUnknownSubcommand(argc, argv);
        app.parse(argc, argv);
        if (convertCommand->parsed()) CheckConvertOptions(convert);
        if (demoCommand->parsed()) CheckDemoFolder(demoFolder);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive as exceptions too, with exit code 0. app.exit prints their
        // text, and Finish makes sure that it got out.
        if (e.get_exit_code() == 0) return Finish(app.exit(e));
        std::cerr << "meshpatch: " << e.what() << " (see " << HelpFor(argc, argv) << ")\n";
        // CLI11's code is kept as the exit status, which usually tells a bad command line from a
        // failed run, which gives 1.
        return Finish(e.get_exit_code());
    }

    // Counting the host's calls costs time on every call: a line only for someone who sees it.
    std::optional<meshpatch::ProgressLine> line;
    if (meshpatch::ErrorStreamIsTerminal()) line.emplace(true);
    // Null means that nothing is shown. The line is declared outside the try block, so it outlives
    // every step that reports to it.
    host::StepProgress* progress = line ? &*line : nullptr;
    try {
        if (convertCommand->parsed()) return Finish(Convert(convert, progress));
        if (demoCommand->parsed()) return Finish(Demo(demoFolder, progress));
        // No test is needed: exactly one subcommand is required, and the other two have returned.
        return Finish(Session(script, progress));
    } catch (const std::exception& e) {
        // Flushed first so that earlier output stands before the error when both streams go to the
        // same place.
        std::cout.flush();
        std::cerr << "meshpatch: " << e.what() << '\n';
        return Finish(1);
    }
}
