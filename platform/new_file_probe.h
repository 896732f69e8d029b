// new_file_probe.h — whether a folder can take a new file now: the test a
// door makes at start for the folder its drop file will be written back to
// (as a new file put in the old one's place), before the caller's time
// depends on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tiva {

// Empty when a new file can be made in `host_directory`; otherwise the
// host's own cause in plain words ("read-only file system", "no space left
// on device", "permission denied", "disk quota exceeded", ...: the words
// of HostErrorText). The test
// file has no name (or is removed at once where the file system cannot
// make a nameless one), so nothing is left behind.
std::string NewFileProblem(const std::string& host_directory);

// Empty when the file at `host_path` could be written (appended to when
// it is there, made when it is not) without writing anything now; else the
// cause, as NewFileProblem words it.
std::string WriteProblem(const std::string& host_path);

// The bytes free for this process on the file system of `host_directory`;
// nothing when the host cannot say.
std::optional<std::uint64_t> FreeBytes(const std::string& host_directory);

}  // namespace tiva
