// `tolvo grow --count K`: K trees of one kind, with the seeds N, N + 1, ... N + K - 1 (N from
// --seed, 0 without it), each written to the -o name with {seed} replaced by its seed. Each
// tree grows in a worker process of its own, J at a time (-j J), as the generator's state is
// process-wide; each file is complete or absent, and a tree that fails leaves the others.
#ifndef TOLVO_APP_BATCHGROW_H
#define TOLVO_APP_BATCHGROW_H

#include <ostream>

#include "app/GrowCommand.h"

namespace tolvo_cli {

inline constexpr int kMaxCount = 100000;
inline constexpr int kMaxJobs = 64;

// Checks the request once (a usage error before any tree grows), runs the workers, and says
// on `out` which file each tree went to; a progress line goes to a terminal only. Throws a
// failure CliError naming the seeds that failed when any did.
void RunBatch(const GrowOptions& options, std::ostream& out);

} // namespace tolvo_cli

#endif
