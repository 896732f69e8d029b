// host_path.h — DOS-style paths mapped onto the host's directories.
//
// "C:\RA\MSGBASE\x.dat" takes drive C from the setting TIVA_DRIVE_C, reads
// "\" and "/" alike as separators, and finds each component in its
// directory without regard to ASCII case, as DOS would. Host paths
// ("/srv/bbs/NODE1\EXITINFO.BBS") are looked up the same way, so the kit
// may append "\" + a name to any directory it was given.
#pragma once

#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/io_result.h"

struct stat;

namespace tiva {

// What to do when no directory entry matches the last component.
enum class FinalComponent {
  kMustExist,  // error 2
  kMayBeNew,   // keep the name as given, for creating it
};

// The host path named by `path`. A component is taken by its exact name
// when that exists, else by the entry that differs only in case (the
// lowest in byte order when several do). A relative path stays relative
// to the current directory ("" becomes "."). Bytes after a NUL are
// ignored, as DOS ends a name there. "." components are dropped. On a
// mapped drive ".." takes back the name before it and never climbs above
// the drive's root ("C:\.." is "C:\"), whatever symbolic links the names
// passed through; in a host path it is left for the host to follow.
// Errors: 3 unmapped drive, empty path, missing or non-directory
// component (also before ".."); 2 missing last component (kMustExist);
// 5 no permission to look.
IoValue<std::string> ResolveHostPath(std::string_view path, const Environment& environment,
                                     FinalComponent final_component);

// What a lookup learnt of the path it returns.
enum class PathKnown {
  kNotAsked,  // matched in a listing, or the current directory: not asked
  kThere,     // the system was asked about it: `info` holds what it said
  kMissing,   // a new name: nothing of it (in any case) was there just now
};

// The same lookup, also handing over what it learnt of the path it
// returns, so that the caller need not ask the system again.
IoValue<std::string> ResolveHostPath(std::string_view path, const Environment& environment,
                                     FinalComponent final_component, struct stat& info, PathKnown& known);

// A relative `path` with its ".." taken the way lookups take them when the
// current directory lies on a mapped drive: each takes back the name before
// it, and no more of them are kept than climb to the drive's root. Without
// "..", or off the mapped drives, the path comes back as written.
std::string ClampRelativeParents(std::string_view path, const Environment& environment);

// True when the path starts with a drive letter and a colon ("c:", "C:\x").
bool HasDriveLetter(std::string_view path);

// True when the path does not depend on the current directory: a drive
// path, or one that starts with "/" or "\".
bool IsRootedPath(std::string_view path);

// `directory` + "/" + `name`, without doubling a separator; an empty
// directory means the current one and gives `name` alone.
std::string JoinHostPath(std::string_view directory, std::string_view name);

}  // namespace tiva
