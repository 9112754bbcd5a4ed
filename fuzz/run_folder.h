// SPDX-License-Identifier: GPL-3.0-or-later
// For the fuzz targets that run tsc-cli end to end: a folder of their own
// for every file a run reads or writes, and arguments kept inside it.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace tsc::fuzz {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

// A text that, taken as a path, stays inside the run folder: no leading
// "/" and no "..". Values such as "1K/s" keep their "/".
inline std::string InFolder(std::string_view text) {
  std::string name(text);
  for (std::size_t i = name.find(".."); i != std::string::npos; i = name.find("..", i)) {
    name.replace(i, 2, "__");
  }
  if (name.starts_with('/')) name.insert(0, "_");
  return name;
}

// Removes every file of the current folder.
inline void EmptyFolder() {
  DIR* dir = ::opendir(".");
  Require(dir != nullptr);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) ::unlink(name.c_str());
}

// Makes a new folder from `pattern` ("/tmp/name.XXXXXX", changed in place)
// the current one, once per process, and removes it at the end (so give
// libFuzzer absolute paths, as tools/fuzz.sh does).
inline void EnterRunFolder(char* pattern) {
  static char* folder = nullptr;
  if (folder) return;
  Require(::mkdtemp(pattern) != nullptr);
  Require(::chdir(pattern) == 0);
  folder = pattern;
  std::atexit([] {
    EmptyFolder();
    ::rmdir(folder);
  });
}

}  // namespace tsc::fuzz
