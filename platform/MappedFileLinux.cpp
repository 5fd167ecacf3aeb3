// The Linux side of MappedFile: mmap, and read(2) for what cannot be mapped.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "platform/MappedFile.h"

namespace qoxa::platform {
namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool MappedFile::Open(const std::string& fileName, unsigned long long limit) {
  Close();
  const Descriptor file{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)};
  return file.fd >= 0 && OpenDescriptor(file.fd, limit);
}

bool MappedFile::OpenStandardInput(unsigned long long limit) {
  Close();
  return OpenDescriptor(STDIN_FILENO, limit);
}

bool MappedFile::OpenDescriptor(int fd, unsigned long long limit) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) return false;
  if (info.st_size > 0 && static_cast<unsigned long long>(info.st_size) >= limit) return false;
  // A regular file is mapped whole unless some of it has been read already (standard input).
  if (S_ISREG(info.st_mode) && info.st_size > 0 && ::lseek(fd, 0, SEEK_CUR) == 0) {
    void* address = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (address != MAP_FAILED) {
      ::madvise(address, static_cast<size_t>(info.st_size), MADV_SEQUENTIAL);  // read once, front to back
      data_ = static_cast<const char*>(address);
      size_ = static_cast<size_t>(info.st_size);
      mapped_ = true;
      return true;
    }
  }
  // Not mappable (a pipe, standard input, an empty or special file): read it whole.
  try {
    if (info.st_size > 0) read_.reserve(static_cast<size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        std::string().swap(read_);
        return false;
      }
      if (got == 0) break;
      if (read_.size() + static_cast<size_t>(got) >= limit) {
        std::string().swap(read_);
        return false;
      }
      read_.append(buffer, static_cast<size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    std::string().swap(read_);
    return false;
  } catch (const std::length_error&) {
    std::string().swap(read_);
    return false;
  }
  data_ = read_.data();
  size_ = read_.size();
  return true;
}

void MappedFile::Close() {
  if (mapped_) ::munmap(const_cast<char*>(data_), size_);
  mapped_ = false;
  data_ = nullptr;
  size_ = 0;
  std::string().swap(read_);
}

}  // namespace qoxa::platform
