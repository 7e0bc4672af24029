// SPDX-License-Identifier: GPL-3.0-or-later
//
// Replacing a file whole or not at all. The new content goes to a hidden file beside the target
// (".NAME.korvana-part-PID-XXXXXX" in the same folder, so the last step is a rename on one
// filesystem), and commit() moves it over the target: a reader, a crash or a kill -9 at any
// moment finds either the old file, untouched, or the complete new one. A file that is given up
// (destroyed without commit) is removed; a killed process leaves its hidden file behind, and the
// next writer of the same target removes it (when that process is gone and the file is older
// than the writer's own process).
//
// Only a regular file, or nothing, is replaced: a folder, device, FIFO or socket at the target
// is refused before anything is written, and so is a symbolic link to nothing. A symbolic link
// stays a link; the file it names is the one replaced. A replaced file keeps its permission
// bits; a new one gets 0666 less the umask. Errors name the path and say why, as strerror does.
//
//   korvana::ReplacingFile file("sheet.pdf");
//   if (!file.isOpen())
//       return file.error();               // "sheet.pdf: is a FIFO, not a regular file"
//   file.write(bytes);                     // or a writer of its own on file.temporaryPath()
//   if (!file.commit())
//       return file.error();               // "sheet.pdf: No space left on device"
#pragma once

#include <string>
#include <string_view>

namespace korvana {

class ReplacingFile {
public:
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Whether the hidden file is open for the new content; otherwise error() says why.
    bool isOpen() const { return m_descriptor >= 0; }
    // The open hidden file, for writers that take a descriptor, and its path, for writers that
    // open a path themselves (the same file: commit() syncs it whoever wrote it).
    int descriptor() const { return m_descriptor; }
    const std::string& temporaryPath() const { return m_temporary; }
    // The file that commit() replaces: the target, or the file a link at the target names.
    const std::string& target() const { return m_target; }

    // Appends bytes to the hidden file; false (and error()) when they could not all be written.
    bool write(std::string_view bytes);
    // Gives up with the writer's own reason; the hidden file is removed, the target untouched.
    void fail(std::string why);
    // Syncs the hidden file to disk and renames it over the target; false (and error()) when
    // any step fails, the target then being as it was.
    bool commit();

    // "PATH: reason", naming the path as it was given.
    const std::string& error() const { return m_error; }

private:
    void failWithErrno(int error);
    void discard();

    std::string m_given;
    std::string m_target;
    std::string m_temporary;
    std::string m_error;
    int m_descriptor = -1;
};

}  // namespace korvana
