/*
 * Compares each output with the inputs of the whole batch and with earlier outputs. A first pass
 * gathers all inputs, so the second also catches an output that a later job reads. Existing files
 * match by identity, which sees through different names of one file, while places match by key
 * even before a file exists.
 */
#include "engine/host/output_clashes.h"

#include <map>
#include <set>

#include "engine/host/host_files.h"

namespace host {
namespace {

bool is_stream(const std::string& path) {
  return path == k_standard_stream;
}

// What names a file whether or not it exists yet: its folder's identity and
// its base name (the spelling when the folder is missing).
std::string place_key(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const auto id = identity_of(folder);
  // The prefix keeps a spelling from equalling an identity key, which starts with a digit.
  if (!id) return "path:" + path;
  return std::to_string(id->device) + ":" + std::to_string(id->inode) + "/" + base_name(path);
}

}  // namespace

std::vector<OutputClash> output_clashes(const std::vector<BatchFiles>& jobs) {
  std::map<FileIdentity, std::string> inputs;
  std::set<std::string> input_places;
  for (const BatchFiles& job : jobs) {
    // Redirected standard input has an identity but no place, so only the identity test can match
    // it.
    const auto id = is_stream(job.input) ? identity_of_standard_input() : identity_of(job.input);
    if (id) inputs.emplace(*id, job.input);
    if (!is_stream(job.input)) input_places.insert(place_key(job.input));
  }
  std::vector<OutputClash> clashes(jobs.size());
  std::map<std::string, std::size_t> writers;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::string& output = jobs[i].output;
    if (is_stream(output)) continue;
    OutputClash& clash = clashes[i];
    if (const auto id = identity_of(output)) {
      if (const auto input = inputs.find(*id); input != inputs.end())
        clash.same_file_as_input = input->second;
    }
    const std::string place = place_key(output);
    // A failed emplace leaves the first writer stored: if jobs 0, 2 and 5 share a place, both 2
    // and 5 report 0.
    if (const auto [first, added] = writers.emplace(place, i); !added)
      clash.first_writer = first->second;
    clash.named_as_input = input_places.count(place) != 0;
  }
  return clashes;
}

}  // namespace host
