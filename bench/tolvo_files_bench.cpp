// The whole `tolvo` process beside its floor, for each output format, and its start-up.
//
//   build/default/bench/tolvo_files_bench [--runs N] [--keep DIR]
//
// For the big tree (TREE_LEVELS 6, TREE_SEGMENTS 6, TREE_BRANCHES 5, LEAF_COUNT 4,
// LEAF_SEGMENTS 2) written as .glb, .gltf, .obj and .json, it runs `tolvo grow` N times (spawn
// and exec, as a shell would) and prints the median wall time beside the floor: the same tree
// built in this process by the same generator, plus writing the file's bytes to a new file in
// one write; tolvo writes a new file too (the last run's is removed first), and the same runs
// replacing the file they find are shown beside. It prints the ratio beside the target ratio,
// and the peak memory of the process (the child's maximum resident set) beside its budget: the
// host's arrays of the tree plus 1.2 times the file. Then the default tree to .glb (a new file,
// and replacing one beside) and `tolvo --version`, each against its time target. Then one leaf
// of 200,000 quads on the same four points in every format, against the same tree as .json: an
// exporter is to stay linear however many polygons share a point.
// Figures are medians; on a shared machine they vary from run to run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "host/generate/Generator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    double peak_bytes = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `argv` to its end with standard output and error thrown away.
Run Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // posix_spawn, not fork: this process holds the built trees, and copying its page tables
    // for every run would be timed as tolvo's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(spawned));
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", args[1].c_str());
        std::exit(1);
    }
    return {seconds, static_cast<double>(usage.ru_maxrss) * 1024};
}

// The bytes of every file the run left in `folder` (a .gltf's .bin, an .obj's .mtl).
double FileBytes(const fs::path& folder)
{
    double bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += static_cast<double>(entry.file_size());
    return bytes;
}

// Writing `bytes` to a new file in one write, as the floor of producing a file of that size.
double WriteSeconds(const fs::path& path, const std::vector<char>& data, size_t bytes)
{
    const auto start = Clock::now();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_EXCL, 0644);
    size_t done = 0;
    while (fd >= 0 && done < bytes) {
        const ssize_t n = write(fd, data.data() + done, bytes - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (fd >= 0) close(fd);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove(path);
    return seconds;
}

struct Tree {
    double build_seconds = 0; // median
    double array_bytes = 0;   // of the host's arrays of the result
};

// Builds the tree in this process `runs` times, fresh each time.
Tree BuildInProcess(const std::vector<std::pair<int32_t, host::Value>>& params, int runs)
{
    Tree tree;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto g = tolvo_test::NewTolvo();
        for (const auto& [id, value] : params) host::SetParameter(*g, id, value);
        const auto start = Clock::now();
        const host::Object* result = host::BuildGenerator(*g);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (result == nullptr) {
            std::fprintf(stderr, "the tree does not build\n");
            std::exit(1);
        }
        tree.array_bytes = 0;
        for (const auto& child : result->children()) {
            const auto* mesh = dynamic_cast<const host::PolygonObject*>(child.get());
            if (mesh == nullptr) continue;
            tree.array_bytes +=
                static_cast<double>(mesh->points().size() * sizeof(TvVector) + mesh->polygons().size() * sizeof(TvPolygon));
            for (const auto& tag : mesh->tags())
                if (const auto* uvw = dynamic_cast<const host::UVWTag*>(tag.get()))
                    tree.array_bytes += static_cast<double>(uvw->quads().size() * sizeof(TvUVWQuad));
        }
    }
    tree.build_seconds = Median(times);
    return tree;
}

double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::string keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--keep DIR]\n", argv[0]);
            return 2;
        }
    }
    const std::string tolvo = TOLVO_APP_PATH;
    char pattern[] = "/tmp/tolvo-bench-XXXXXX";
    const fs::path folder = keep.empty() ? fs::path(mkdtemp(pattern)) : fs::path(keep);
    fs::create_directories(folder);

    namespace P = Otolvo;
    const std::vector<std::pair<int32_t, host::Value>> big_params = {
        {P::TREE_LEVELS, 6}, {P::TREE_SEGMENTS, 6}, {P::TREE_BRANCHES, 5}, {P::LEAF_COUNT, 4}, {P::LEAF_SEGMENTS, 2}};
    const std::vector<std::string> big_flags = {"--set", "TREE_LEVELS=6", "--set", "TREE_SEGMENTS=6", "--set", "TREE_BRANCHES=5",
                                                "--set", "LEAF_COUNT=4",  "--set", "LEAF_SEGMENTS=2"};

    // Every tolvo runs before this process builds a tree or fills a buffer of its own: a child
    // that is spawned shares its parent's memory until it execs, and the kernel counts the
    // parent's peak into the child's.
    struct Format {
        const char* ext;
        double target;
        double seconds = 0, replacing = 0, peak = 0, file = 0, floor = 0;
    };
    std::vector<Format> formats = {{".glb", 2.0}, {".gltf", 2.5}, {".obj", 2.5}, {".json", 2.5}};
    for (Format& f : formats) {
        const fs::path sub = folder / (std::string("big") + f.ext + ".d");
        fs::create_directories(sub);
        std::vector<std::string> args = {tolvo, "grow"};
        args.insert(args.end(), big_flags.begin(), big_flags.end());
        args.insert(args.end(), {"-o", (sub / (std::string("big") + f.ext)).string()});
        // As the floor writes a new file, so does tolvo in the runs it is compared by: the last
        // run's files go first (not timed). Then the same runs over the files they left, as a
        // second run into the same name makes them: replacing a file costs the file system
        // more (the old file's blocks freed, the new one's written out at the rename).
        // One run first, not timed: the first process after a pause finds the memory it takes
        // colder than the next ones do (on a virtual machine, pages its host has to give again).
        Spawn(args);
        std::vector<double> times, peaks, replacing;
        for (int i = 0; i < runs; ++i) {
            for (const auto& entry : fs::directory_iterator(sub)) fs::remove(entry.path());
            const Run r = Spawn(args);
            times.push_back(r.seconds);
            peaks.push_back(r.peak_bytes);
        }
        for (int i = 0; i < runs; ++i) replacing.push_back(Spawn(args).seconds);
        f.seconds = Median(times);
        f.replacing = Median(replacing);
        f.peak = Median(peaks);
        f.file = FileBytes(sub);
        if (keep.empty()) fs::remove_all(sub);
    }
    // As for the big tree, the default tree's runs write a new file, and the same number of runs
    // in turn with them replace the file the one before left.
    struct Small {
        std::string name;
        std::vector<std::string> args;
        double target;
        fs::path output; // empty: writes no file
        double seconds = 0, replacing = 0;
    };
    const fs::path default_glb = folder / "default.glb";
    std::vector<Small> small = {{"default tree .glb", {tolvo, "grow", "-o", default_glb.string()}, 5.0, default_glb},
                                {"tolvo --version", {tolvo, "--version"}, 2.0, {}}};
    const int small_runs = std::max(runs * 6, 30);
    for (Small& s : small) {
        Spawn(s.args); // not timed, as above
        std::vector<double> times, replacing;
        for (int i = 0; i < small_runs; ++i) {
            if (!s.output.empty()) fs::remove(s.output);
            times.push_back(Spawn(s.args).seconds);
            if (!s.output.empty()) replacing.push_back(Spawn(s.args).seconds);
        }
        s.seconds = Median(times);
        if (!replacing.empty()) s.replacing = Median(replacing);
    }

    // Per-corner normals were once found by walking every polygon around a point for every
    // corner on it: quadratic in how many polygons share a point.
    const fs::path shared_leaf = folder / "shared-leaf.json";
    {
        std::ofstream leaf(shared_leaf);
        leaf << "{\"points\": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], \"polygons\": [";
        for (int i = 0; i < 200000; ++i) leaf << (i == 0 ? "" : ", ") << "[0, 1, 2, 3]";
        leaf << "]}\n";
    }
    std::vector<std::pair<std::string, double>> shared = {{".json", 0}, {".glb", 0}, {".gltf", 0}, {".obj", 0}};
    for (auto& [ext, seconds] : shared) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i)
            times.push_back(Spawn({tolvo, "grow", "--set", "TREE_LEVELS=1", "--leaf", shared_leaf.string(), "-o",
                                   (folder / ("shared" + ext)).string()})
                                .seconds);
        seconds = Median(times);
    }

    const Tree big = BuildInProcess(big_params, runs);
    for (Format& f : formats) {
        std::vector<char> bytes(static_cast<size_t>(f.file), 'x');
        std::vector<double> writes;
        for (int i = 0; i < runs; ++i) writes.push_back(WriteSeconds(folder / "floor.bin", bytes, bytes.size()));
        f.floor = big.build_seconds + Median(writes);
    }

    std::printf("tolvo whole process against its floor; median of %d runs (the machine may be shared: "
                "figures vary)\n\n",
                runs);
    std::printf("%-18s %10s %10s %7s %7s  %9s %10s %7s %7s  %11s\n", "big tree to", "tolvo ms", "floor ms", "ratio", "target",
                "peak MiB", "budget MiB", "ratio", "target", "replacing ms");
    for (const Format& f : formats) {
        const double budget = big.array_bytes + 1.2 * f.file;
        std::printf("%-18s %10.1f %10.1f %7.2f %7.2f  %9.1f %10.1f %7.2f %7.2f  %11.1f\n", f.ext, f.seconds * 1e3, f.floor * 1e3,
                    f.seconds / f.floor, f.target, MiB(f.peak), MiB(budget), f.peak / budget, 1.0, f.replacing * 1e3);
    }
    std::printf("\n(floor: build %.1f ms in this process, host arrays %.1f MiB; the file's size as written)\n\n",
                big.build_seconds * 1e3, MiB(big.array_bytes));

    std::printf("%-18s %10s %10s  %11s\n", "start-up", "tolvo ms", "target ms", "replacing ms");
    for (const Small& s : small) {
        std::printf("%-18s %10.2f %10.2f", s.name.c_str(), s.seconds * 1e3, s.target);
        if (s.output.empty()) std::printf("\n");
        else std::printf("  %11.2f\n", s.replacing * 1e3);
    }
    std::printf("\n%-18s %10s %10s %7s\n", "shared points to", "tolvo ms", "json ms", "ratio");
    for (const auto& [ext, seconds] : shared)
        std::printf("%-18s %10.1f %10.1f %7.2f\n", ext.c_str(), seconds * 1e3, shared.front().second * 1e3,
                    seconds / shared.front().second);
    if (keep.empty()) fs::remove_all(folder);
    return 0;
}
