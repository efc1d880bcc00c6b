// CanonicalPath on the operating system's files: every name of a directory,
// relative or absolute, through "..", "." and symbolic links (relative and
// absolute targets, a link before ".."), gives one path.
#include "support/canonical_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

TEST(CanonicalPathTest, EveryNameOfADirectoryGivesOnePath) {
  testkit::TempDirectory directory;
  ASSERT_EQ(::mkdir("a", 0755), 0);
  ASSERT_EQ(::mkdir("a/b", 0755), 0);
  ASSERT_EQ(::symlink("a/b", "near"), 0);
  ASSERT_EQ(::symlink((directory.Path() + "/a").c_str(), "far"), 0);
  ASSERT_EQ(::symlink("../near", "a/back"), 0);
  char real[4096];
  ASSERT_NE(::realpath("a/b", real), nullptr);
  const std::string b = real;
  struct Case {
    std::string name, path;
  };
  const Case cases[] = {
      {"relative", "a/b"},
      {"slashes and dots", "./a//b/./"},
      {"through ..", "a/b/../b"},
      {"a relative link", "near"},
      {"an absolute link", "far/b"},
      {"a link before ..", "near/../b"},
      {"a link to a link", "a/back"},
      {"absolute", directory.Path() + "/a/../a/b"},
  };
  for (const Case &c : cases) EXPECT_EQ(CanonicalPath(c.path), b) << c.name << ": " << c.path;
}

TEST(CanonicalPathTest, APartThatIsNotThereIsKeptAsSpelt) {
  testkit::TempDirectory directory;
  ASSERT_EQ(::symlink(".", "self"), 0);
  char real[4096];
  ASSERT_NE(::realpath(".", real), nullptr);
  EXPECT_EQ(CanonicalPath("self/gone/x/.."), std::string(real) + "/gone");
  EXPECT_EQ(CanonicalPath("/"), "/");
  EXPECT_EQ(CanonicalPath("/.."), "/");
  // A loop of links ends, as the system's lookup does.
  ASSERT_EQ(::symlink("loop", "loop"), 0);
  EXPECT_FALSE(CanonicalPath("loop").empty());
  // In a current directory removed, a relative path names nothing else.
  ASSERT_EQ(::mkdir("gone", 0755), 0);
  ASSERT_EQ(::chdir("gone"), 0);
  ASSERT_EQ(::rmdir("../gone"), 0);
  EXPECT_EQ(CanonicalPath("cards"), "cards");
  EXPECT_EQ(::chdir(directory.Path().c_str()), 0);
}

}  // namespace
}  // namespace orbilex
