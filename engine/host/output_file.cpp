/*
 * Sends pieces to a temporary file or to standard output, chosen at creation: an empty temp_ means
 * standard output. Calls run create, write as often as needed, then finish; no write may follow
 * finish, because it empties temp_. The first failure stays in failure_ and stops later writes and
 * publishing.
 */
#include "engine/host/output_file.h"

namespace host {

util::Result<std::unique_ptr<OutputFile>, std::string> OutputFile::create(const std::string& path,
                                                                          Overwrite overwrite) {
  if (path == k_standard_stream)
    return std::unique_ptr<OutputFile>(new OutputFile(path, overwrite, std::nullopt));
  // This check only refuses early; publish_new decides again when the name is given.
  if (overwrite == Overwrite::refuse && entry_exists(path)) return util::fail(path + ": exists");
  if (auto refused = refuse_to_replace(path)) return util::fail(*refused);
  auto temp = create_temp(folder_of(path));
  if (!temp) return util::fail(path + ": " + last_error_text());
  return std::unique_ptr<OutputFile>(new OutputFile(path, overwrite, *temp));
}

OutputFile::~OutputFile() {
  if (temp_) discard(*temp_);
}

util::Result<void, std::string> OutputFile::write(std::span<const uint8_t> bytes) {
  if (failure_) return util::fail(*failure_);
  if (!temp_) {
    if (auto written = write_standard_output(bytes); !written) failure_ = written.error();
  } else if (write_at(temp_->fd, written_, bytes)) {
    // Advances only after success, so pieces of 100 and 50 bytes land at 0 and 100.
    written_ += bytes.size();
  } else {
    failure_ = path_ + ": " + last_error_text();
  }
  if (failure_) return util::fail(*failure_);
  return {};
}

util::Result<void, std::string> OutputFile::finish() {
  if (failure_) return util::fail(*failure_);
  if (!temp_) return {};
  // Publishing uses up the temporary file, so temp_ is emptied first; otherwise the destructor
  // would discard it again through a stale descriptor.
  TempFile temp = *temp_;
  temp_.reset();
  if (overwrite_ == Overwrite::allow) {
    if (!publish_replacing(temp, path_)) failure_ = path_ + ": " + last_error_text();
  } else {
    switch (publish_new(temp, path_, Sync::scratch)) {
      case Publish::done:
        break;
      case Publish::exists:
        failure_ = path_ + ": exists";
        break;
      case Publish::failed:
        failure_ = path_ + ": " + last_error_text();
        break;
    }
  }
  if (failure_) return util::fail(*failure_);
  return {};
}

}  // namespace host
