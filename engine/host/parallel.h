// Work spread over the host's cores, for the batch modes: each job is
// independent (the engine keeps its state in the caller's buffers, so every
// job has buffers of its own).
#pragma once

#include <cstddef>
#include <functional>

namespace host {

// How many jobs run at once: the host's cores, at least one.
std::size_t worker_count();

// Calls job(0) to job(count - 1), as many at once as there are workers
// (the calling thread is one of them), and returns when all are done. The
// order in which jobs start is their order; when they end is not fixed.
// The second argument is the worker that runs the job, below
// worker_count(): a worker runs one job at a time, so state kept per worker
// is never shared. An exception of a job (std::bad_alloc) stops the jobs not
// yet started and is thrown again from here once the running ones are done.
void run_parallel(std::size_t count,
                  const std::function<void(std::size_t job, std::size_t worker)>& job);

}  // namespace host
