// tolvo-studio: the studio's server, which `tolvo studio` starts with the flags it was given.
// Run on its own it takes the same flags.
#include <iostream>
#include <new>
#include <string>

#include <CLI/CLI.hpp>

#include "app/CliError.h"
#include "app/studio/StudioCommand.h"

int main(int argc, char** argv)
{
    using namespace tolvo_cli;
    CLI::App app{"Tolvo Studio: a page that grows the tree as its parameters change.", "tolvo studio"};
    tolvo_studio::StudioOptions options;
    tolvo_studio::AddStudioOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << "tolvo: " << e.what() << "\nRun 'tolvo studio --help' for its flags.\n";
        return kExitUsage;
    }
    try {
        tolvo_studio::RunStudio(options, std::cout);
        return 0;
    } catch (const CliError& e) {
        std::cerr << "tolvo: " << e.what() << "\n";
        return e.exit_code();
    } catch (const std::bad_alloc&) {
        std::cerr << "tolvo: not enough memory for the studio\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        std::cerr << "tolvo: " << e.what() << "\n";
        return kExitFailure;
    }
}
