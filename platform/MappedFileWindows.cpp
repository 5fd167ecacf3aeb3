// The Windows side of MappedFile: a file mapping of the whole file, and ReadFile for what cannot be
// mapped (pipes, a console). The descriptor is the C runtime's, whose system handle is at hand.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/MappedFile.h"
#include "platform/WindowsText.h"

namespace qoxa::platform {
namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) _close(fd);
  }
};

}  // namespace

// Pages of a mapping read in between two looks at the cancel request.
constexpr size_t kReadAheadChunk = size_t{4} << 20;

bool MappedFile::Open(const std::string& fileName, unsigned long long limit, const ProgressStep& step) {
  Close();
  const std::wstring name = WindowsFileName(fileName);
  if (name.empty()) return false;
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  const Descriptor file{_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT)};
  if (file.fd < 0) return false;
  // Only a file on a disk is read: a pipe or a device (NUL, CON) is refused, never waited on.
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.fd));
  LARGE_INTEGER size{};
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK || GetFileSizeEx(handle, &size) == 0)
    return false;
  if (static_cast<unsigned long long>(size.QuadPart) >= limit) return false;
  if (size.QuadPart == 0) return step.Report(1, 1);
  return MapRegular(file.fd, static_cast<size_t>(size.QuadPart), step);
}

bool MappedFile::OpenStandardInput(unsigned long long limit) {
  Close();
  const int fd = _fileno(stdin);
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size) != 0;
  // A disk file is mapped whole unless some of it has been read already.
  LARGE_INTEGER here{};
  if (disk && size.QuadPart > 0 && SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT) != 0 &&
      here.QuadPart == 0) {
    if (static_cast<unsigned long long>(size.QuadPart) >= limit) return false;
    if (MapRegular(fd, static_cast<size_t>(size.QuadPart), {})) return true;
  }
  return ReadToEnd(fd, limit);
}

bool MappedFile::MapRegular(int fd, size_t size, const ProgressStep& step) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return false;
  void* address = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);  // the view keeps the mapping
  if (address == nullptr) return false;
  data_ = static_cast<const char*>(address);
  size_ = size;
  mapped_ = true;
  // The pages are read in a piece at a time (touching one byte of each page), so that the share
  // read can be shown and a cancel seen; the readers then find them in memory.
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const size_t page = std::max<size_t>(4096, system.dwPageSize);
  volatile char sink = 0;
  for (size_t done = 0; done < size;) {
    const size_t end = std::min(size, done + kReadAheadChunk);
    for (size_t at = done; at < end; at += page) sink = sink + data_[at];
    done = end;
    if (!step.Report(done, size)) {
      Close();
      return false;
    }
  }
  return true;
}

// Reads what cannot be mapped (a pipe, a console, an empty file) whole.
bool MappedFile::ReadToEnd(int fd, unsigned long long limit) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return false;
  try {
    char buffer[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
        if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer closed its end: the end of the text
        std::string().swap(read_);
        return false;
      }
      if (got == 0) break;
      if (read_.size() + got >= limit) {
        std::string().swap(read_);
        return false;
      }
      read_.append(buffer, got);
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
  if (mapped_) UnmapViewOfFile(data_);
  mapped_ = false;
  data_ = nullptr;
  size_ = 0;
  std::string().swap(read_);
}

}  // namespace qoxa::platform
