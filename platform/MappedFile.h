#pragma once
// A file's bytes for reading once: mapped into memory where the system allows it (no copy, and
// the pages come from the file cache), else read into a buffer (pipes, standard input).
#include <cstddef>
#include <string>
#include <string_view>

namespace qoxa::platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Close(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Opens and maps (or reads) the file; false when it cannot be read: it does not exist, is not
  // readable, is a folder, or holds `limit` bytes or more. Never throws.
  bool Open(const std::string& fileName, unsigned long long limit);
  // The same for the process's standard input (mapped when it is a regular file).
  bool OpenStandardInput(unsigned long long limit);
  std::string_view Bytes() const { return {data_, size_}; }
  // Lets go of the bytes (unmaps the file); Bytes() is empty afterwards.
  void Close();

 private:
  // Maps or reads the open descriptor `fd` (closed by the caller).
  bool OpenDescriptor(int fd, unsigned long long limit);

  const char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
  std::string read_;  // the bytes of a file that could not be mapped
};

}  // namespace qoxa::platform
