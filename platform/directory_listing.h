// directory_listing.h — names looked up in a directory without regard to
// case, from a listing kept for the run while the directory is unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace tiva {

// The entry of `directory` (whose stat, just taken, is `info`) that equals
// `name` but for ASCII case, the lowest in byte order when several do;
// nothing when none does. The directory is listed again only when it may
// have changed since its last listing. When it cannot be listed, nothing
// comes back and `error` holds the host's errno (0 otherwise).
// Safe to call from several threads.
std::optional<std::string> NameIgnoringCase(const std::string& directory, const struct stat& info,
                                            std::string_view name, int& error);

}  // namespace tiva
