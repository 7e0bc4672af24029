// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reading a whole file that someone else may have put there: only a regular file is read, and
// only up to a size the caller gives. The file is opened so that the open itself never waits
// (a FIFO with no writer, a device that blocks), then checked before a byte is read: a FIFO,
// device, socket or folder is refused by what it is, a file over the size by its size, and a
// file that grows while it is read stops being read at the size plus one byte. Errors say what
// was wrong in a few words, without the path, for the caller to put after a name.
//
//   korvana::RegularFileRead read = korvana::readRegularFile("/home/ann/room.json", 1 << 20);
//   if (!read.bytes)
//       report(read.error);   // "is a FIFO, not a regular file", "is larger than 1 MiB", …
//
//   // Inside a folder only: no "..", no absolute path, no link that leads out of it.
//   korvana::readRegularFileIn("/home/ann/models", "bin/tower.bin", 64 << 20);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvana {

struct RegularFileRead {
    std::optional<std::string> bytes;  // the whole file, or nothing on any error
    std::string error;                 // why not; empty when bytes are there
    bool missing = false;              // the error is that nothing is at the path
};

RegularFileRead readRegularFile(const std::string& path, std::uint64_t maxBytes);

// Reads `relative` (a path inside `folder`, as a model or document refers to a file beside it)
// only when it stays inside the folder once every ".." and symbolic link is followed; an
// absolute path is refused. Otherwise as readRegularFile.
RegularFileRead readRegularFileIn(const std::string& folder, const std::string& relative, std::uint64_t maxBytes);

// "1 MiB", "64 MiB", "512 KiB", "100 bytes": a size limit as the messages above write it.
std::string byteSizeText(std::uint64_t bytes);

}  // namespace korvana
