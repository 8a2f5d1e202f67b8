// Work spread over the host's cores, for the batch modes: each job is
// independent (the engine keeps its state in the caller's buffers, so every
// job has buffers of its own).
#pragma once

#include <cstddef>
#include <functional>

namespace host {

// How many jobs run at once: the limit set below, or else the CPUs this
// process may run on (its affinity, as taskset sets it), at least one; no
// more than the limit on open files leaves room for.
std::size_t worker_count();

// --jobs=N: at most N jobs at once from now on (N >= 1; 1 runs them one at
// a time in the calling thread).
void set_worker_limit(std::size_t limit);

// Calls job(0) to job(count - 1), as many at once as there are workers
// (the calling thread is one of them), and returns when all are done. The
// order in which jobs start is their order; when they end is not fixed.
// The second argument is the worker that runs the job, below
// worker_count(): a worker runs one job at a time, so state kept per worker
// is never shared. An exception of a job (std::bad_alloc) stops the jobs not
// yet started and is thrown again from here once the running ones are done.
void run_parallel(std::size_t count,
                  const std::function<void(std::size_t job, std::size_t worker)>& job);

// Caps malloc's arenas, once a process, before many threads allocate (the
// batch workers, or a library's own threads). Each thread that allocates
// would otherwise get an arena of its own, 64 MB of address space apiece:
// on many cores that alone passes a limit on the address space (ulimit -v)
// that the work stays far below. Two arenas, or one under such a limit,
// where GLib would otherwise recurse on its own out-of-memory message.
void cap_malloc_arenas();

}  // namespace host
