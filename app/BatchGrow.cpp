/*
 * Grows a numbered series of trees by running this same program once per tree, a limited number at
 * a time. The whole request is checked first; then a loop starts workers while there is room and
 * otherwise waits for one to end. A worker is known by its index from 0, and the first seed plus
 * that index is its tree's seed here and in the worker alike. A failed tree is recorded under its
 * seed and the loop goes on, so the error is thrown only after the last worker has ended.
 */
#include "app/BatchGrow.h"

#include <climits>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/CliError.h"
#include "app/GrowProgress.h"
#include "app/WorkerProcesses.h"
#include "host/platform/SharedLibrary.h"

namespace tolvo_cli {

namespace {

// One line on stderr, rewritten in place as trees finish; on a terminal only.
class ProgressLine {
public:
    explicit ProgressLine(bool shown) : shown_(shown) {}
    void Show(int done, int failed, int total, int running)
    {
        if (!shown_) return;
        std::string text = "growing trees: " + std::to_string(done) + " of " + std::to_string(total) + " done";
        if (failed > 0) text += ", " + std::to_string(failed) + " failed";
        if (running > 0) text += ", " + std::to_string(running) + " growing";
        Put(text);
    }
    // Put sets the width back to 0 here, so a second Clear in a row writes nothing.
    void Clear()
    {
        if (shown_ && width_ > 0) Put("");
    }

private:
    void Put(const std::string& text)
    {
        // Blanks over the rest of a longer line before: no terminal escape codes needed.
        const size_t pad = width_ > text.size() ? width_ - text.size() : 0;
        // The text goes out twice: the first pass blanks what is left of the old line, the second
        // leaves the cursor right behind the new text. After 45 characters, a text of 35 gets 10
        // blanks.
        std::cerr << '\r' << text << std::string(pad, ' ') << '\r' << std::flush;
        if (!text.empty()) std::cerr << text << std::flush;
        width_ = text.size();
    }
    bool shown_;
    size_t width_ = 0;
};

// Needs `count` to be set, which RunGrow ensures before it calls RunBatch.
void CheckBatch(const GrowOptions& options)
{
    const int count = *options.count;
    if (count < 1 || count > kMaxCount)
        throw UsageError("--count takes a number of trees from 1 to " + std::to_string(kMaxCount) + ", not " +
                         std::to_string(count));
    if (options.jobs < 1 || options.jobs > kMaxJobs)
        throw UsageError("-j takes a number of worker processes from 1 to " + std::to_string(kMaxJobs) + ", not " +
                         std::to_string(options.jobs));
    if (!options.output) throw UsageError("--count needs -o with {seed} in the file name, such as -o oak_{seed}.glb");
    if (options.output->find(kSeedPlaceholder) == std::string::npos)
        throw UsageError("--count grows many trees, and the file name '" + *options.output +
                         "' would be the same for each: put {seed} in it, such as -o oak_{seed}.glb");
    if (options.save_scene && options.save_scene->find(kSeedPlaceholder) == std::string::npos)
        throw UsageError("--count with --save-scene needs {seed} in the scene's file name too, such as "
                         "--save-scene oak_{seed}.tvscene");
    if (options.save_params && options.save_params->find(kSeedPlaceholder) == std::string::npos)
        throw UsageError("--count with --save-params needs {seed} in the parameters file's name too, such as "
                         "--save-params oak_{seed}.json");
    const long long first = options.seed.value_or(0);
    const long long last = first + count - 1;
    // Both ends count: seed 2147483647 passes with a count of 1, but with 2 the last seed would be
    // 2147483648 and is refused.
    if (first < INT_MIN || last > INT_MAX)
        throw UsageError("--seed with --count: the seeds " + std::to_string(first) + " to " + std::to_string(last) +
                         " pass the seed's range, " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX));
    // Flags, the plug-in, parameters and leaf once, for the first and the last seed, so that
    // a wrong request fails here and not in every worker.
    for (long long seed : {first, last}) {
        GrowOptions item = options;
        item.count.reset();
        item.seed = seed;
        // The names are filled in before the check because CheckGrowRequest compares the outputs
        // with each other, and must see them as the worker will.
        item.output = WithSeed(*options.output, seed);
        if (item.save_scene) item.save_scene = WithSeed(*item.save_scene, seed);
        if (item.save_params) item.save_params = WithSeed(*item.save_params, seed);
        CheckGrowRequest(item);
    }
}

} // namespace

void RunBatch(const GrowOptions& options, std::ostream& out)
{
    CheckBatch(options);
    const std::string program = host::ExecutablePath();
    if (program.empty()) throw Failure("cannot find this program's own file to start its worker processes");

    const int count = *options.count;
    const long long first = options.seed.value_or(0);
    ProgressLine progress(options.progress_bar && !options.quiet);
    WorkerProcesses workers;
    // Workers end in any order; the map's ordering lists the failed seeds ascending in the final
    // message.
    std::map<long long, std::string> failures; // by seed
    int next = 0, done = 0;
    // Called only while a worker is running: the job limit is at least 1, so reaching it means
    // there is one to wait for.
    auto end_one = [&] {
        const WorkerEnd end = workers.WaitForOne();
        const long long seed = first + end.id;
        // The progress line leaves the terminal before other text is written, or the two would run
        // together; Show draws it again afterwards.
        progress.Clear();
        if (end.exited && end.status == 0) {
            ++done;
            if (!options.quiet) out << "Wrote " << WithSeed(*options.output, seed) << " (seed " << seed << ")\n" << std::flush;
        } else {
            // The worker said why on stderr; a worker that did not end by itself could not.
            failures[seed] = end.exited ? "exit code " + std::to_string(end.status) : end.why;
            if (!end.exited) std::cerr << "tolvo: seed " << seed << ": " << end.why << "\n";
        }
        progress.Show(done, static_cast<int>(failures.size()), count, workers.running());
    };
    progress.Show(0, 0, count, 0);
    while (next < count) {
        // With 5 trees and 2 jobs, trees 0 and 1 start at once, and tree 2 starts when either
        // ends.
        if (workers.running() >= options.jobs) {
            end_one();
            continue;
        }
        // A fresh copy for each worker, so that it carries one index only. The --count flag stays
        // in it; the batch index is what makes RunGrow grow a single tree instead of starting
        // another batch.
        std::vector<std::string> arguments = options.arguments;
        arguments.push_back("--batch-item");
        arguments.push_back(std::to_string(next));
        std::string error;
        // A worker that cannot be started counts as a failed tree and is not tried again, since
        // `next` advances either way.
        if (!workers.Start(next, program, arguments, &error)) {
            failures[first + next] = error;
            progress.Clear();
            std::cerr << "tolvo: seed " << first + next << ": " << error << "\n";
        }
        ++next;
        progress.Show(done, static_cast<int>(failures.size()), count, workers.running());
    }
    while (workers.running() > 0) end_one();
    progress.Clear();

    if (failures.empty()) {
        if (!options.quiet)
            out << count << (count == 1 ? " tree" : " trees") << " grown, seeds " << first << " to " << first + count - 1 << "\n";
        return;
    }
    std::string seeds;
    for (const auto& [seed, why] : failures) seeds += (seeds.empty() ? "" : ", ") + std::to_string(seed);
    // If seeds 4 and 7 of 10 trees fail, this reads "2 of 10 trees failed (seeds 4, 7); the other
    // 8 were written". It is thrown under --quiet too.
    throw Failure(std::to_string(failures.size()) + " of " + std::to_string(count) + " trees failed (seeds " + seeds +
                  "); the other " + std::to_string(done) + " were written");
}

} // namespace tolvo_cli
