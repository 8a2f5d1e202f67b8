// An output file written a piece at a time, for outputs too large to be
// held whole in memory (a contact sheet of many pictures): through a
// temporary file in the target folder that is put in place only when
// complete, as write_file does, or straight to standard output for "-".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/host/host_files.h"
#include "engine/host/host_io.h"
#include "engine/util/result.h"

namespace host {

class OutputFile {
 public:
  // "-" (k_standard_stream) is standard output. The error is a one-line
  // message naming the path.
  static util::Result<std::unique_ptr<OutputFile>, std::string> create(const std::string& path,
                                                                       Overwrite overwrite);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless the output was put in place.
  ~OutputFile();

  // Appends bytes; after a failure every call fails with the first reason.
  util::Result<void, std::string> write(std::span<const uint8_t> bytes);
  // Puts the file in place (never replacing a file that appeared meanwhile
  // unless overwrite was allow); standard output is flushed.
  util::Result<void, std::string> finish();
  // The first failure to write or put in place, if any.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  OutputFile(std::string path, Overwrite overwrite, std::optional<TempFile> temp)
      : path_(std::move(path)), overwrite_(overwrite), temp_(std::move(temp)) {}
  std::string path_;
  Overwrite overwrite_;
  std::optional<TempFile> temp_;  // none for standard output
  uint64_t written_ = 0;
  std::optional<std::string> failure_;
};

}  // namespace host
