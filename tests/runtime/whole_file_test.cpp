// The one whole-file reader: every byte of a regular file (mapped or read), its bound, clear
// reasons for what it refuses, and paths that must not be waited on (a FIFO, a device).
#include "runtime/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_path.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velthorn {
namespace {

std::filesystem::path Scratch(const std::u8string& name) { return testing::ScratchPath(name); }

void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Small files are read, large ones mapped: both give every byte, zero bytes and a Chinese name
// included.
TEST(WholeFile, GivesEveryByteOfARegularFileSmallOrLarge) {
  std::string large(300000, 'x');
  large[7] = '\0';
  large.back() = '\x1A';
  for (const std::string& bytes : {std::string(),
                                   std::string("a\0\r\n\x1A"
                                               "b",
                                               6),
                                   large}) {
    const std::filesystem::path file = Scratch(u8"整个文件.bin");
    Write(file, bytes);
    WholeFile read;
    std::string problem;
    ASSERT_TRUE(read.Read(file, bytes.size(), problem)) << problem;
    EXPECT_EQ(read.Bytes(), bytes);
    EXPECT_FALSE(read.Missing());
    std::filesystem::remove(file);
  }
}

TEST(WholeFile, RefusesWhatItCannotReadWithTheReason) {
  const std::filesystem::path bound = Scratch(u8"whole_file_bound.bin");
  Write(bound, std::string(1 << 20, 'b'));
  const std::filesystem::path small = Scratch(u8"whole_file_small.bin");
  Write(small, std::string(1001, 's'));
  struct Case {
    std::filesystem::path File;
    std::size_t Limit;
    const char* Reason;
    bool Missing;
  };
  const Case cases[] = {
      {Scratch(u8"whole_file_none.bin"), 100, "No such file or directory", true},
      {Scratch(u8"no_such_folder") / "file.bin", 100, "No such file or directory", true},
      {std::filesystem::path(::testing::TempDir()), 100, "it is a directory", false},
      {bound, (1 << 20) - 1, "it is larger than 1048575 bytes", false},
      {small, 1000, "it is larger than 1000 bytes", false},
#ifdef _WIN32
      {std::filesystem::path(L"NUL"), 100, "it is a device, not a regular file", false},
#else
      {"/dev/null", 100, "it is a device, not a regular file", false},
#endif
  };
  for (const Case& c : cases) {
    WholeFile read;
    std::string problem;
    EXPECT_FALSE(read.Read(c.File, c.Limit, problem)) << c.File;
    EXPECT_EQ(problem, c.Reason) << c.File;
    EXPECT_EQ(read.Missing(), c.Missing) << c.File;
    EXPECT_EQ(read.Bytes(), "");
  }
  WholeFile exact;
  std::string problem;
  EXPECT_TRUE(exact.Read(bound, 1 << 20, problem)) << problem;
  EXPECT_EQ(exact.Bytes().size(), std::size_t{1} << 20);
  EXPECT_EQ(LargerThanReason(std::size_t{256} << 20), "it is larger than 256 MiB");
  std::filesystem::remove(bound);
  std::filesystem::remove(small);
}

#ifndef _WIN32
// Opening a FIFO for reading waits for a writer; the reader must say what it is instead.
TEST(WholeFile, RefusesAFifoWithoutWaitingForAWriter) {
  const std::filesystem::path fifo = Scratch(u8"whole_file_fifo");
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WholeFile read;
  std::string problem;
  EXPECT_FALSE(read.Read(fifo, 100, problem));
  EXPECT_EQ(problem, "it is a FIFO (named pipe), not a regular file");
  ::unlink(fifo.c_str());
}
#endif

}  // namespace
}  // namespace velthorn
