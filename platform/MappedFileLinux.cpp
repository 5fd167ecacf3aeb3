// The Linux side of MappedFile: open(2) without blocking, fstat(2) to tell regular files, mmap(2),
// and read(2) for standard input that cannot be mapped.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Pages of a mapping read in between two looks at the cancel request.
constexpr size_t kReadAheadChunk = size_t{4} << 20;

}  // namespace

bool MappedFile::Open(const std::string& fileName, unsigned long long limit, const ProgressStep& step) {
  Close();
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever. Reads of a regular
  // file are not affected by it.
  const Descriptor file{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) return false;
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (static_cast<unsigned long long>(info.st_size) >= limit) return false;
  if (info.st_size == 0) return step.Report(1, 1);
  return MapRegular(file.fd, static_cast<size_t>(info.st_size), step);
}

bool MappedFile::OpenStandardInput(unsigned long long limit) {
  Close();
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0 || S_ISDIR(info.st_mode)) return false;
  // A regular file is mapped whole unless some of it has been read already.
  if (S_ISREG(info.st_mode) && info.st_size > 0 && ::lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
    if (static_cast<unsigned long long>(info.st_size) >= limit) return false;
    if (MapRegular(STDIN_FILENO, static_cast<size_t>(info.st_size), {})) return true;
  }
  return ReadToEnd(STDIN_FILENO, limit);
}

bool MappedFile::MapRegular(int fd, size_t size, const ProgressStep& step) {
  void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (address == MAP_FAILED) return false;
  data_ = static_cast<const char*>(address);
  size_ = size;
  mapped_ = true;
  ::madvise(address, size, MADV_SEQUENTIAL);  // read once, front to back
  // The pages are read in a piece at a time, so that the share read can be shown and a cancel
  // seen; the readers then find them in memory, mapped already: MADV_POPULATE_READ maps a piece's
  // pages in one call, where touching one byte of each page (on kernels before 5.14) costs a
  // fault each.
  const size_t page = static_cast<size_t>(std::max(4096L, ::sysconf(_SC_PAGESIZE)));
  volatile char sink = 0;
  bool populates = true;
  for (size_t done = 0; done < size;) {
    const size_t end = std::min(size, done + kReadAheadChunk);
    char* const piece = const_cast<char*>(data_) + done;
    ::madvise(piece, end - done, MADV_WILLNEED);
#ifdef MADV_POPULATE_READ
    populates = populates && ::madvise(piece, end - done, MADV_POPULATE_READ) == 0;
#else
    populates = false;
#endif
    if (!populates) {
      for (size_t at = done; at < end; at += page) sink = sink + data_[at];
    }
    done = end;
    if (!step.Report(done, size)) {
      Close();
      return false;
    }
  }
  return true;
}

bool MappedFile::ReadToEnd(int fd, unsigned long long limit) {
  try {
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
