// Writes the kept scene of this edition: scene_fixture_writer <file>. Run it only when the
// format changed on purpose, and keep the old files' test until their version is dropped.
#include <iostream>

#include "tests/support/SceneFixture.h"
#include "host/scene/SceneFile.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: scene_fixture_writer <file>\n";
        return 2;
    }
    std::string error;
    if (!host::SaveScene(*tolvo_test::FixtureScene(), argv[1], &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}
