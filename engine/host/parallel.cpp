#include "engine/host/parallel.h"

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace host {

namespace {
std::atomic<std::size_t> worker_limit{0};

// The CPUs the process may use: fewer than the machine has under taskset
// or a container's CPU set, which hardware_concurrency does not see.
std::size_t usable_cpus() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// A job holds a few files open at once (its input, its output's temporary
// file, a folder flushed), and the program some of its own: under a low
// limit on open files (ulimit -n 20) more workers than it leaves room for
// would fail jobs with "too many open files" that one at a time write.
constexpr std::size_t k_files_a_job = 3;
constexpr std::size_t k_files_kept = 10;

std::size_t workers_the_file_limit_allows() {
  struct rlimit files {};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const auto limit = static_cast<std::size_t>(files.rlim_cur);
  return limit <= k_files_kept + k_files_a_job ? 1 : (limit - k_files_kept) / k_files_a_job;
}
}  // namespace

std::size_t worker_count() {
  const std::size_t limit = worker_limit;
  return std::min(limit != 0 ? limit : usable_cpus(), workers_the_file_limit_allows());
}

void set_worker_limit(std::size_t limit) {
  worker_limit = std::max<std::size_t>(limit, 1);
}

void cap_malloc_arenas() {
#ifdef M_ARENA_MAX
  static std::once_flag capped;
  std::call_once(capped, [] {
    struct rlimit space {};
    const bool limited = ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
    ::mallopt(M_ARENA_MAX, limited ? 1 : 2);
  });
#endif
}

void run_parallel(std::size_t count,
                  const std::function<void(std::size_t job, std::size_t worker)>& job) {
  std::atomic<std::size_t> next{0};
  // The first exception of a job (memory that ran out) stops the handing
  // out of jobs and is thrown again in the calling thread once every
  // worker is done, where a thread would end the program.
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto work = [&](std::size_t worker) {
    try {
      for (std::size_t i = next++; i < count; i = next++) job(i, worker);
    } catch (...) {
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  const std::size_t threads = std::min(worker_count(), count);
  // The jobs allocate a few large blocks each, so capped arenas cost no
  // speed.
  cap_malloc_arenas();
  std::vector<std::thread> workers;
  for (std::size_t t = 1; t < threads; ++t) {
    // A thread that cannot be started (no memory for its stack) leaves the
    // work to the threads there are.
    try {
      workers.emplace_back(work, t);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  work(0);
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace host
