// What the history and the cache do with files. MIT licence:
// see LICENSE.
#pragma once

#include <string>
#include <string_view>

namespace emojifind {

// Makes each missing directory of an absolute path, for the user alone.
bool makeDirectories(const std::string& directory);

// Replaces the file at path by one that holds bytes, readable and writable
// by the user alone: written beside it, flushed to disk, then renamed over
// it, so that a reader sees the old file or the new one, never a part.
// False, and the old file left, when any step fails or the file would pass
// the limit on the size of the files the process writes.
bool replaceFile(const std::string& path, std::string_view bytes);

}  // namespace emojifind
