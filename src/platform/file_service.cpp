#include "platform/file_service.h"

#include <cerrno>

#include "platform/dos_errors.h"

namespace platform {

// Placeholder until the disk service lands.
int DiskFileService::Open(const std::string&, OpenMode, std::unique_ptr<OpenFile>&) {
  return kFileNotFound;
}

int DosOpenError(int, const std::string&) {
  return kFileNotFound;
}

}  // namespace platform
