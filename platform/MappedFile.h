#pragma once
// A file's bytes for reading once: mapped into memory where the system allows it (no copy, and
// the pages come from the file cache), else read into a buffer (standard input from a pipe).
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/WorkProgress.h"

namespace qoxa::platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens and maps a regular file, its pages read in ahead while `step` reports the share read;
  // false when it cannot be read: it does not exist, is not readable, is not a regular file (a
  // folder, a FIFO, a device such as /dev/zero, a socket), holds `limit` bytes or more, or `step`
  // asked to cancel. Opening never waits for a writer (a FIFO is refused, not waited on). Never
  // throws.
  bool Open(const std::string& fileName, unsigned long long limit, const ProgressStep& step = {});
  // The same for the process's standard input: mapped when it is a regular file, else (a pipe, a
  // terminal, a device) read until its end, and refused once it reaches `limit` bytes.
  bool OpenStandardInput(unsigned long long limit);
  std::string_view Bytes() const { return {data_, size_}; }
  // Lets go of the bytes (unmaps the file); Bytes() is empty afterwards.
  void Close();

 private:
  // Maps the regular file open at `fd` (closed by the caller) of `size` bytes.
  bool MapRegular(int fd, size_t size, const ProgressStep& step);
  // Reads `fd` to its end into read_, refused at `limit` bytes.
  bool ReadToEnd(int fd, unsigned long long limit);

  const char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
  std::string read_;  // the bytes of a file that could not be mapped
};

}  // namespace qoxa::platform
