#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads the whole file at `path` into `text`, up to `cap` bytes: the cap keeps a device that
// never ends, such as /dev/zero, from being read for ever. Pipes are read to their end, so no
// size is asked of the file. Answers what is wrong, empty when it was read.
[[nodiscard]] std::string ReadTextFile(const std::string& path, std::size_t cap, std::string& text);

}  // namespace platform
