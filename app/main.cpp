// The tolvo command line: grows trees with the Tolvo plug-in and writes them as glTF, OBJ or
// the JSON scene dump, and lists the plug-in's parameters.
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <CLI/CLI.hpp>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "app/CliError.h"
#include "app/Excerpt.h"
#include "app/GrowCommand.h"
#include "app/GrowProgress.h"
#include "app/ParamsCommand.h"
#include "app/Presets.h"
#include "host/platform/Paths.h"
#if defined(TOLVO_WITH_STUDIO)
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "app/studio/StudioOptions.h"
#include "host/platform/SharedLibrary.h"
#endif
#include "host/plugin/Description.h"
#include "host/table/HostTable.h"

namespace {

// A message of the flag parser is cut at this length: it echoes what it refused, which may be
// a whole argument of a hundred kilobytes.
constexpr size_t kParseMessageBytes = 300;

#if defined(TOLVO_WITH_STUDIO)
// Becomes the studio's server, the program beside this one, with the flags as taken here.
[[noreturn]] void ExecStudio(const tolvo_studio::StudioOptions& options)
{
    const std::string program = (std::filesystem::path(host::ExecutableFolder()) / tolvo_studio::kStudioProgram).string();
    std::vector<std::string> arguments{program, "--port", std::to_string(options.port), "--listen", options.listen};
    if (options.open) arguments.emplace_back("--open");
    if (options.plugins) arguments.insert(arguments.end(), {"--plugins", *options.plugins});
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::cout.flush();
    execv(program.c_str(), argv.data());
    throw tolvo_cli::Failure("cannot start the studio's server " + program + ": " + std::strerror(errno) +
                             " (it is built with tolvo where cpp-httplib is installed)");
}
#endif

// `argv` in UTF-8, as every path and name in the host.
int Run(int argc, char** argv)
{
    using namespace tolvo_cli;

    const std::string version = std::string("tolvo " TOLVO_VERSION ", edition ") + std::string(host::HostEdition());
    // `tolvo --version` alone, which scripts run to see what is installed, is answered as the
    // flag parser answers it (below), without setting up every command's flags first.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << version << std::endl;
        return 0;
    }

    CLI::App app{"Tolvo grows trees: a trunk, branches, roots and leaves as polygon meshes.", "tolvo"};
    app.require_subcommand(1);
    app.set_version_flag("--version", version);
    app.footer("Run 'tolvo grow -o tree.glb' to grow the default tree, and 'tolvo params' for the parameters.");

    GrowOptions grow;
    CLI::App* grow_command = app.add_subcommand(
        "grow", "Grow a tree and write it to a file. A large tree is announced with its polygons, points and file "
                "size before it grows, and drawn as a progress bar on a terminal while it grows and is written.");
    grow_command->add_option("-o,--output", grow.output,
                             "The file to write; its extension tells the kind: .glb or .gltf (glTF 2.0; a .gltf "
                             "with its .bin beside it), .obj (with its .mtl beside it), .json (the scene dump)");
    grow_command->add_option("--preset", grow.preset,
                             "Start from a preset ('tolvo presets' lists them): its parameters and its leaf shape, "
                             "applied before --params, --set and --leaf");
    grow_command->add_option("--params", grow.params,
                             "A JSON file of parameters, {\"TREE_LEVELS\": 5, \"TREE_BRANCH_ANGLE\": 30, \"ROOT_ENABLE\": "
                             "true}, in the units 'tolvo params' shows (angles in degrees; \"0.5rad\" for radians); "
                             "null removes a parameter so that the build uses its fallback. Applied before every --set");
    grow_command
        ->add_option("--set", grow.sets,
                     "Set parameters, NAME=VALUE: one or several after one --set, and --set may be given "
                     "many times (--set TREE_LEVELS=5 TREE_BRANCH_ANGLE=30 --set ROOT_ENABLE=on); applied "
                     "in order after --params. Names as 'tolvo params' lists them, in any case; values in "
                     "the units it shows: angles in degrees (30, 30deg or 30\u00B0; 0.5rad for radians), "
                     "bools true/false, 1/0 or on/off")
        ->type_name("NAME=VALUE")
        ->take_all()
        ->allow_extra_args(true)
        ->expected(1, CLI::detail::expected_max_vector_size);
    grow_command->add_option(
        "--leaf", grow.leaf,
        "The leaf shape: an OBJ file (faces of 3 or more vertices; larger ones become triangles) or a JSON file "
        "{\"points\", \"polygons\", \"uvw\"} in the host's coordinates. Model it pointing "
        "along +Y with its stem at the origin, the end that meets the branch; LEAF_SIZE "
        "scales it and LEAF_STRETCH its length (picture: docs/leaf-axes.svg)");
    grow_command->add_option("--scene", grow.scene, "Grow the Tolvo object of this scene file instead of a new one");
    grow_command->add_option("--save-scene", grow.save_scene, "Save the scene, with the parameters applied, to this file");
    grow_command->add_option("--save-params", grow.save_params,
                             "Save the parameters the tree was grown with to this JSON file, by name and in the "
                             "units 'tolvo params' shows; '--params FILE.json' grows the same tree again");
    grow_command->add_flag("--quiet,-q", grow.quiet, "Print nothing but errors: no size up front, no progress bar, no summary");
    grow_command->add_option("--seed", grow.seed,
                             "Which variation of the tree grows: the same as --set TREE_SEED=N, applied after "
                             "every --set; 0 (the default) grows the original tree");
    grow_command->add_option("--count", grow.count,
                             "Grow K trees with the seeds N, N+1, ... (N from --seed), each into the -o file with "
                             "{seed} replaced by its seed: -o oak_{seed}.glb");
    grow_command->add_option("-j,--jobs", grow.jobs,
                             "With --count: how many trees grow at once, each in a process of its own (1 by default)");
    grow_command->add_option("--batch-item", grow.batch_item)->group(""); // a worker of a --count run
    grow_command->add_option("--units", grow.units,
                             "The unit of the glTF and OBJ files, and of OBJ leaf shapes: m (metres, the default, as "
                             "glTF and most 3D tools have it) or cm (the host's unit). The JSON dump is in the host's "
                             "unit always");
    grow_command->add_option("--height", grow.height,
                             "Scale the whole tree in the glTF or OBJ file to this height, with its unit: 12m, 850cm");
    grow_command->add_option("--plugins", grow.plugins,
                             "The plug-in folder to load (holding the library and its res folder); by default the "
                             "one beside the executable");

    grow_command
        ->add_option("--lod", grow.lod,
                     "Add N coarser levels of detail (0 to 4): the wood simplified to about 50, 25, 12 and "
                     "6 % of its triangles, the leaves thinned to as many of their cards, enlarged to keep "
                     "the crown covered; glTF nodes and OBJ objects named NAME_LOD0, NAME_LOD1, ...")
        ->check(CLI::Range(0, 4));
    grow_command->add_option("--max-triangles", grow.max_triangles,
                             "Make the file's first level the finest that has at most T triangles (glTF and OBJ)");
    grow_command->add_flag("--wind", grow.wind,
                           "Write wind data per vertex (glTF): the attributes _BRANCH_LEVEL, _BRANCH_POSITION and "
                           "_BRANCH_PHASE, and the three packed into COLOR_0");
    grow_command->add_option("--bark-texture", grow.bark_texture, "A PNG or JPEG image for the bark (instead of the default)");
    grow_command->add_option("--leaf-texture", grow.leaf_texture,
                             "A PNG or JPEG image for the leaves, its alpha the leaf's outline (instead of the default, "
                             "or of a leaf OBJ's own texture)");
    grow_command->add_flag("--no-textures", grow.no_textures, "Write plain materials, without the default textures");
    grow_command
        ->add_option("--bark-uv", grow.bark_uv,
                     "generator (the default): each level takes the bark texture once; world: the texture "
                     "keeps its proportions along the branches")
        ->check(CLI::IsMember({"generator", "world"}));

    ParamsOptions params;
    CLI::App* params_command = app.add_subcommand(
        "params", "List every parameter with its ID, type, default and range; or some of them in full; or their values "
                  "as a parameters file.");
    params_command->add_option("NAME", params.names,
                               "Print these parameters in full (in any case): label, group, help, type and unit, "
                               "range, Init and Fallback, and what enables them");
    params_command->add_flag("--json", params.json, "Print the list as JSON, for programs");
    params_command->add_flag("--values", params.values,
                             "Print a parameters file of the values a new object starts with, every parameter by "
                             "name in the units shown; a starting point to edit for 'tolvo grow --params'");
    params_command->add_option("--plugins", params.plugins, "The plug-in folder to load");

#if defined(TOLVO_WITH_STUDIO)
    tolvo_studio::StudioOptions studio;
    CLI::App* studio_command =
        app.add_subcommand("studio", "Serve Tolvo Studio: a page that grows the tree as its parameters change.");
    tolvo_studio::AddStudioOptions(*studio_command, studio);
#endif
    for (int i = 1; i < argc; ++i) grow.arguments.emplace_back(argv[i]);
    PresetsOptions presets;
    CLI::App* presets_command = app.add_subcommand("presets", "List the presets: trees of a kind to start from.");
    presets_command->add_flag("--json", presets.json, "Print the list as JSON, for programs");
    presets_command->add_option("--folder", presets.folder, "The presets folder to read (holding presets.json)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e); // --help, --version
        // The flag parser's message echoes the value it refused, however long.
        std::cerr << "tolvo: " << Excerpt(e.what(), kParseMessageBytes)
                  << "\nRun 'tolvo --help' for the commands and their flags.\n";
        return kExitUsage;
    }

    // The command line shows no plug-in's icon: its plug-ins register without reading one.
    host::SetPluginImagesRead(false);
    try {
        grow.progress_bar = StandardErrorIsATerminal();
        grow.ends_process = true;
        if (*grow_command && grow.batch_item) {
            // A worker of a --count run says nothing but its failure; the batch reports.
            grow.quiet = true;
            grow.progress_bar = false;
            RunGrow(grow, std::cout);
        } else if (*grow_command) RunGrow(grow, std::cout);
        else if (*params_command) RunParams(params, std::cout);
        else if (*presets_command) RunPresets(presets, std::cout);
#if defined(TOLVO_WITH_STUDIO)
        else if (*studio_command) ExecStudio(studio);
#endif
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "tolvo: cannot write to the standard output\n";
            return kExitFailure;
        }
        return 0;
    } catch (const CliError& e) {
        std::cerr << "tolvo: " << e.what() << "\n";
        return e.exit_code();
    } catch (const std::bad_alloc&) {
        std::cerr << "tolvo: not enough memory for this request: no file was written. A smaller tree (fewer levels, "
                     "branches, segments or leaves) or a smaller leaf shape needs less.\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        std::cerr << "tolvo: " << e.what() << "\n";
        return kExitFailure;
    }
}

} // namespace

#if defined(_WIN32)

// Windows hands main() its arguments in the ANSI code page, which cannot hold every file name
// ("Bäume" in most, Chinese names in few): take them in UTF-16 and convert. Text goes out in
// UTF-8 as well; a console is switched to show it while the program runs.
int wmain(int argc, wchar_t** wargv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(host::Utf8FromWide(wargv[i]));
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const UINT console_code_page = GetConsoleOutputCP(); // 0 without a console
    if (console_code_page != 0) SetConsoleOutputCP(CP_UTF8);
    const int status = Run(argc, argv.data());
    if (console_code_page != 0) SetConsoleOutputCP(console_code_page);
    return status;
}

#else

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // One command and the process ends: arrays up to 32 MiB come from the heap, and what is let
    // go stays there for the next, rather than each mapped afresh (its pages faulted and zeroed
    // again) and given back. The largest arrays are mapped blocks of their own (LargeBlock.h).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    return Run(argc, argv);
}

#endif
