/*
 * Spreads numbered jobs over threads that draw the next index from one shared atomic counter, so a
 * slow job holds up only its own thread.
 */
#include "engine/host/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace host {

std::size_t worker_count() {
  return std::max(1u, std::thread::hardware_concurrency());
}

void run_parallel(std::size_t count,
                  const std::function<void(std::size_t job, std::size_t worker)>& job) {
  std::atomic<std::size_t> next{0};
  const auto work = [&](std::size_t worker) {
    for (std::size_t i = next++; i < count; i = next++) job(i, worker);
  };
  const std::size_t threads = std::min(worker_count(), count);
  std::vector<std::thread> workers;
  // Starts at 1 because the calling thread is worker 0: three jobs on eight cores start two
  // threads.
  for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work, t);
  work(0);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace host
