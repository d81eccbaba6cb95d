// meshpatch: the plug-in's conversion without the editor. The plug-in is
// loaded into a host application over a world read from a file, the track is
// selected and the button pressed, as a user of the editor would.
//
//   meshpatch convert INPUT [--track NAME] [-o OUT.obj] [--svg OUT.svg] [--stats]
//   meshpatch demo [--out DIR]
//   meshpatch session SCRIPT|-
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "host/session.hpp"
#include "host/world_io.hpp"
#include "tools/demo_outlines.hpp"
#include "tools/plugin_conversion.hpp"
#include "tools/terminal.hpp"

namespace {

namespace fs = std::filesystem;
using meshpatch::ConversionError;

// Filled by the command-line parser. An empty Obj means the default name in the current folder and
// an empty Svg means no picture; an empty Track leaves the choice to ChooseTrack, which accepts
// only a lone track.
struct ConvertOptions {
    fs::path Input;
    std::optional<std::string> Track;
    std::optional<fs::path> Obj;
    std::optional<fs::path> Svg;
    bool Stats = false;
};

// Outputs go to the current folder; ".mesh" keeps an OBJ input from being
// overwritten by its own result.
fs::path DefaultObj(const fs::path& input) { return input.stem().string() + ".mesh.obj"; }

// Compares the files themselves, not the spelling of their paths, so "./a.obj" is recognised as
// "a.obj". An output that doesn't exist yet makes equivalent report through `error` instead of
// throwing, and passes.
void RefuseToOverwrite(const fs::path& input, const fs::path& output) {
    std::error_code error;
    if (fs::equivalent(input, output, error))
        throw ConversionError(output.string() + " is the input; choose another output");
}

int Convert(const ConvertOptions& options) {
    auto world = std::make_shared<host::World>();
    host::LoadWorldFile(options.Input, *world);
    const auto track = meshpatch::ChooseTrack(*world, options.Track, options.Input.string());
    const fs::path obj = options.Obj.value_or(DefaultObj(options.Input));
    // Both outputs are checked before the conversion starts, so a refused name costs no work and
    // leaves nothing written.
    RefuseToOverwrite(options.Input, obj);
    if (options.Svg) RefuseToOverwrite(options.Input, *options.Svg);
    const auto conversion = meshpatch::ConvertWithPlugin(world, track, meshpatch::ErrorStreamIsTerminal());
    std::cout << meshpatch::WriteConversion(*world, conversion, obj, options.Svg) << '\n';
    // Only a warning: the files are already written and the exit code stays 0. It goes to the
    // error stream, which keeps redirected standard output down to the results.
    if (const auto warning = meshpatch::CrossingWarning(*world, conversion)) std::cerr << "meshpatch: warning: " << *warning << '\n';
    // Time counts seconds in a double, so 0.0125 s is converted and printed as 12.500.
    if (options.Stats)
        std::cout << "host calls: " << world->Calls().TotalCount() << "\nconversion ms: " << std::fixed
                  << std::setprecision(3) << std::chrono::duration<double, std::milli>(conversion.Time).count() << '\n';
    return 0;
}

int Demo(const fs::path& folder) {
    fs::create_directories(folder);
    const auto outlines = meshpatch::DemoOutlines();
    std::cout << "meshpatch demo: " << outlines.size() << " example outlines into " << folder.generic_string()
              << '\n';
    for (const auto& outline : outlines) {
        // Each outline gets a world of its own. WriteConversion writes the groups of the world it
        // is given, so with a shared world the later OBJ files would also hold the earlier
        // outlines' groups.
        auto world = std::make_shared<host::World>();
        const auto track = world->AddTrack(outline.Name, outline.Points, true);
        const auto conversion = meshpatch::ConvertWithPlugin(world, track, meshpatch::ErrorStreamIsTerminal());
        std::cout << meshpatch::WriteConversion(*world, conversion, folder / (outline.Name + ".obj"),
                                                folder / (outline.Name + ".svg"))
                  << '\n';
    }
    std::cout << "Open the .svg files to see the triangles, the .obj files in any 3D viewer.\n";
    return 0;
}

// RunSession's result becomes the exit code. The second argument is the name for the script's
// source, "<stdin>" when there is no file.
int Session(const std::string& script) {
    if (script == "-")
        return host::RunSession(std::cin, "<stdin>", std::cout, std::cerr);
    std::ifstream in(script);
    if (!in)
        throw ConversionError(script + ": cannot open the session script");
    return host::RunSession(in, script, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Fills closed tracks with triangles through the Meshpatch plug-in.", "meshpatch"};
    // Exactly one subcommand must be given, so once neither convert nor demo was parsed below, it
    // can only be session.
    app.require_subcommand(1);

    // The options are bound by reference to these locals, and parse writes into them, so they have
    // to outlive the parse call.
    ConvertOptions convert;
    auto* convertCommand = app.add_subcommand("convert", "Convert a track of a world file (.json, .obj, .txt, .xyz)");
    convertCommand->add_option("INPUT", convert.Input, "World file")->required();
    convertCommand->add_option("--track", convert.Track, "The track to convert (needed when the file holds several)");
    convertCommand->add_option("-o,--output", convert.Obj, "OBJ file to write (default: INPUT's stem + .mesh.obj here)");
    convertCommand->add_option("--svg", convert.Svg, "Also draw the outline and its triangles into this SVG file");
    convertCommand->add_flag("--stats", convert.Stats, "Also print the host calls and the conversion's own time");

    fs::path demoFolder = "meshpatch-demo";
    auto* demoCommand = app.add_subcommand("demo", "Convert the built-in example outlines into OBJ and SVG files");
    // Records the current value, "meshpatch-demo", for the help text, so demoFolder must have its
    // default before this line.
    demoCommand->add_option("--out", demoFolder, "Folder for the files")->capture_default_str();

    std::string script;
    auto* sessionCommand = app.add_subcommand("session", "Run a scripted editor session, one command a line");
    sessionCommand->add_option("SCRIPT", script, "Session script, or - for the standard input")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a request for help as a ParseError with exit code 0; app.exit then prints
        // the help. Real mistakes get one line on the error stream and CLI11's own nonzero code.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << "meshpatch: " << e.what() << " (see meshpatch --help)\n";
        return e.get_exit_code();
    }

    try {
        if (convertCommand->parsed()) return Convert(convert);
        if (demoCommand->parsed()) return Demo(demoFolder);
        return Session(script);
    } catch (const std::exception& e) {
        // Results already printed, such as the demo's finished outlines, come out ahead of the
        // error message when both streams share a terminal.
        std::cout.flush();
        std::cerr << "meshpatch: " << e.what() << '\n';
        return 1;
    }
}
