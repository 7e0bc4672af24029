// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the sheet: the file at the path is replaced whole or not at all, whatever stops the
// export, and what is not a file is never written into.
#include "planner/sheet/drawing_svg.h"
#include "planner/sheet/mounting_sheet.h"

#include "core/testing/scratch_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cinequill::planner {
namespace {

namespace fs = std::filesystem;

constexpr char kOldSheet[] = "%PDF-1.5 the sheet the user printed last week";

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool isCompletePdf(const std::string& bytes)
{
    return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos;
}

// Reads everything a child writes into the pipe until it closes its end (exits or is killed).
std::string drain(int fd)
{
    std::string out;
    char chunk[256];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
}

class SheetFile : public ::testing::Test {
protected:
    korvana::testing::ScratchDirectory m_dir{"cinequill-sheet"};
    fs::path m_target = m_dir / "sheet.pdf";
    SheetOptions m_options{LengthUnit::Metres, PaperSize::A4};
};

TEST_F(SheetFile, AKilledExportLeavesThePreviousSheet)
{
    put(m_target, kOldSheet);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // Killed while the sheet is half written: after its first page, the hidden file open.
        writeMountingSheet(Plan{}, m_target.string(), m_options, [&](int pages, int) {
            if (pages == 1) {
                const char byte = 1;
                (void)!::write(ready[1], &byte, 1);
                for (;;)
                    ::pause();
            }
            return true;
        });
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the export never reached its second page";
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(contents(m_target), kOldSheet);
    // The next export replaces it whole, beside the hidden file the killed one left.
    ASSERT_EQ(writeMountingSheet(Plan{}, m_target.string(), m_options), std::nullopt);
    EXPECT_TRUE(isCompletePdf(contents(m_target)));
}

TEST_F(SheetFile, AFailedOrStoppedExportLeavesThePreviousSheetAndNoHiddenFile)
{
    put(m_target, kOldSheet);
    // A file size limit makes the writes fail part way, as a full disk does.
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(result[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto error = writeMountingSheet(Plan{}, m_target.string(), m_options);
        const std::string message = error ? *error : "written";
        (void)!::write(result[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(result[1]);
    const std::string message = drain(result[0]);
    ::close(result[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(message, m_target.string() + ": " + std::strerror(EFBIG));
    EXPECT_EQ(contents(m_target), kOldSheet);

    // Stopped by its caller after the first page.
    int calls = 0;
    const auto stopped = writeMountingSheet(Plan{}, m_target.string(), m_options, [&](int, int) { return ++calls < 1; });
    EXPECT_EQ(stopped, m_target.string() + ": stopped before the sheet was complete");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(contents(m_target), kOldSheet);

    // A refused plan writes nothing at all.
    Plan refused;
    refused.seating.rows = 9;
    const auto error = writeMountingSheet(refused, (m_dir / "new.pdf").string(), m_options);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->rfind("the plan is refused: seating.rows", 0), 0u) << *error;
    EXPECT_EQ(namesIn(m_dir.path()), (std::set<std::string>{"sheet.pdf"}));
}

TEST_F(SheetFile, AReplacedSheetKeepsItsPermissions)
{
    for (const mode_t mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        put(m_target, kOldSheet);
        ASSERT_EQ(::chmod(m_target.c_str(), mode), 0);
        ASSERT_EQ(writeMountingSheet(Plan{}, m_target.string(), m_options), std::nullopt);
        EXPECT_TRUE(isCompletePdf(contents(m_target)));
        struct stat st {};
        ASSERT_EQ(::stat(m_target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

TEST_F(SheetFile, WhatIsNotAFileIsRefusedWithTheReasonAndLeftAlone)
{
    const fs::path fifo = m_dir / "fifo.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = m_dir / "folder.pdf";
    fs::create_directory(folder);
    struct Case {
        fs::path path;
        std::string error;
    };
    // A FIFO nobody reads would hang a writer that opened it.
    std::vector<Case> cases = {
        {fifo, fifo.string() + ": is a FIFO, not a regular file"},
        {folder, folder.string() + ": is a folder, not a regular file"},
        {m_dir / "no" / "sheet.pdf", (m_dir / "no" / "sheet.pdf").string() + ": " + std::strerror(ENOENT)},
    };
    // A device node of our own (root may make one; /dev/full otherwise), never a shared one
    // that a wrong write would harm.
    const fs::path device = m_dir / "full.pdf";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        cases.push_back({device, device.string() + ": is a device, not a regular file"});
    else
        cases.push_back({"/dev/full", "/dev/full: is a device, not a regular file"});
    const auto before = namesIn(m_dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(writeMountingSheet(Plan{}, c.path.string(), m_options), c.error);
        DrawingOptions drawing;
        EXPECT_EQ(writeDrawingSvg(Plan{}, c.path.string(), drawing), c.error);
    }
    EXPECT_EQ(namesIn(m_dir.path()), before);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SheetFile, ExportsOnSeveralThreadsAtOnce)
{
    // The window exports off its own thread while the command line may run beside it.
    Plan deep;
    deep.room.lengthM = 12;
    deep.seating.rows = 4;
    std::vector<std::optional<std::string>> errors(4);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < errors.size(); ++i) {
            threads.emplace_back([&, i] {
                const fs::path path = m_dir / ("sheet-" + std::to_string(i) + (i % 2 ? ".svg" : ".pdf"));
                DrawingOptions drawing;
                drawing.view = DrawingView::Section;
                errors[i] = i % 2 ? writeDrawingSvg(deep, path.string(), drawing)
                                  : writeMountingSheet(i == 0 ? Plan{} : deep, path.string(), m_options);
            });
        }
    }
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i], std::nullopt) << i;
    EXPECT_TRUE(isCompletePdf(contents(m_dir / "sheet-0.pdf")));
    EXPECT_TRUE(isCompletePdf(contents(m_dir / "sheet-2.pdf")));
    EXPECT_NE(contents(m_dir / "sheet-3.svg").find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace cinequill::planner
