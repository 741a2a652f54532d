/*
 * Copies a screenshot into the directory an environment variable names, making it when needed.
 */
#include "support/kept_shots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

void KeepShot(const std::string& path) {
  const char* kept = std::getenv("TOLVO_SHOTS");
  if (kept == nullptr || *kept == '\0') {
    return;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(kept, ec);
  // This sets ec anew, so a directory that could not be made shows as a failed copy.
  fs::copy_file(path, fs::path(kept) / fs::path(path).filename(),
                fs::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << "cannot keep " << path << " in " << kept << ": " << ec.message();
}

}  // namespace testing_support
