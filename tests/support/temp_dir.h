#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A fresh directory under /tmp, removed with all in it when this is destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The absolute path of `name` in the directory.
  std::string Path(std::string_view name) const;
  // Writes a file in the directory and answers its path.
  std::string Write(std::string_view name, std::string_view content) const;
  // A file's content; empty when it cannot be read.
  std::string Read(std::string_view name) const;
  // The names in the directory (or in its subdirectory `under`), sorted.
  std::vector<std::string> Entries(std::string_view under = {}) const;

 private:
  std::string path_;
};

// Makes `path` the current directory, where the programs look for their files, and goes back
// to the one before when destroyed.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace testing_support
