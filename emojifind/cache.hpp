// Catalogs kept between runs, so that a run need not read and fold the
// CLDR files again. MIT licence: see LICENSE.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "emojifind/catalog.hpp"
#include "emojifind/fold.hpp"

namespace emojifind {

// $XDG_CACHE_HOME/emoji, else ~/.cache/emoji; empty when neither variable
// gives an absolute directory.
[[nodiscard]] std::string cacheDirectory(std::string_view cacheHome, std::string_view home);

// The catalog for the languages: the cached one if this same program made
// it from the same CLDR files (the same paths, sizes, times and inodes),
// else a new one, which is then cached. A cache that cannot be read,
// written or trusted is let be; cacheDir empty: none.
[[nodiscard]] Catalog loadCatalog(std::span<const std::string> languages, const std::string& cldrDir,
                                  const std::string& cacheDir, Folder& folder);

}  // namespace emojifind
