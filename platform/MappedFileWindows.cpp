// The Windows side of MappedFile: a file mapping of the whole file, and ReadFile for what cannot be
// mapped (pipes, a console). The descriptor is the C runtime's, whose system handle is at hand.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

bool MappedFile::Open(const std::string& fileName, unsigned long long limit) {
  Close();
  const std::wstring name = WindowsFileName(fileName);
  if (name.empty()) return false;
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  const Descriptor file{_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT)};
  return file.fd >= 0 && OpenDescriptor(file.fd, limit);
}

bool MappedFile::OpenStandardInput(unsigned long long limit) {
  Close();
  return OpenDescriptor(_fileno(stdin), limit);
}

bool MappedFile::OpenDescriptor(int fd, unsigned long long limit) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  LARGE_INTEGER size{};
  const bool disk = type == FILE_TYPE_DISK && GetFileSizeEx(handle, &size) != 0;
  if (disk && size.QuadPart > 0 && static_cast<unsigned long long>(size.QuadPart) >= limit) return false;
  // A disk file is mapped whole unless some of it has been read already (standard input).
  LARGE_INTEGER here{};
  if (disk && size.QuadPart > 0 && SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT) != 0 &&
      here.QuadPart == 0) {
    if (HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
      void* address = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      CloseHandle(mapping);  // the view keeps the mapping
      if (address != nullptr) {
        data_ = static_cast<const char*>(address);
        size_ = static_cast<size_t>(size.QuadPart);
        mapped_ = true;
        return true;
      }
    }
  }
  // Not mappable (a pipe, a console, an empty file): read it whole.
  try {
    if (disk && size.QuadPart > 0) read_.reserve(static_cast<size_t>(size.QuadPart));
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
