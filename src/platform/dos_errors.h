#pragma once

namespace platform {

// The DOS error numbers a run-time error stop reports; 0 is success.
enum DosError : int {
  kNoError = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadPastEnd = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,  // a program fault: an operation on a closed file
  kOutOfMemory = 203,
};

}  // namespace platform
