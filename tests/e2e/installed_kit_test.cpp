// The kit as a publisher gets it: `cmake --install` into a scratch prefix,
// then the installed bundlet packs a bundle without being told where the
// stub is, and that bundle installs at a terminal.
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "install_steps.h"
#include "text/cp437.h"

namespace bundlet::e2e {
namespace {

int shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shell_word(const std::string& text) { return "'" + text + "'"; }

// Writes `bytes` as `path`, modified at the moment the DOS date and time
// name in the runs' zone.
void put(const std::string& path, const std::string& bytes, uint16_t date = 0,
         uint16_t time = 0) {
  write_file(path, bytes);
  if (date == 0) return;
  struct utimbuf when{};
  when.actime = when.modtime = dos_moment(date, time, ZONE_HOURS_EAST);
  ASSERT_EQ(utime(path.c_str(), &when), 0);
}

// A code page 437 text as a publisher's UTF-8 file: line ends stay line
// ends (their glyphs, ◙ and ♪, are no text pack takes), every other byte
// becomes its glyph.
std::string publisher_text(const std::string& cp437) {
  std::string utf8;
  for (char c : cp437) {
    utf8 += c == '\r' || c == '\n' ? std::string(1, c) : cp437_to_utf8(std::string(1, c));
  }
  return utf8;
}

TEST(InstalledKit, PacksWithTheInstalledStubAndTheBundleRuns) {
  TempDir prefix;
  ASSERT_EQ(shell(shell_word(BUNDLET_CMAKE) + " --install " + shell_word(BUNDLET_BUILD_DIR) +
                  " --prefix " + shell_word(prefix.path()) + " >/dev/null"),
            0);
  std::string stub = read_file(prefix.path() + "/libexec/bundlet/bundlet-sfx");
  ASSERT_FALSE(stub.empty());
  for (const char* installed : {"/bin/bundlet", "/share/man/man1/bundlet.1.gz",
                                "/share/bash-completion/completions/bundlet",
                                "/share/doc/bundlet/LICENSE", "/share/doc/bundlet/THIRD-PARTY"}) {
    struct stat status{};
    EXPECT_EQ(stat((prefix.path() + installed).c_str(), &status), 0) << installed;
  }

  InstallRun run(demo_bundle({
      {"README.TXT", readme_text(), dos_date(2023, 6, 15), dos_time(14, 30, 20)},
      {"DATA.BIN", patterned(3 * 16384 + 5, 3), dos_date(2001, 2, 3), dos_time(4, 5, 6)},
  }));
  TempDir sources;
  std::string in = sources.path() + "/";
  put(in + "description.txt", publisher_text(run.spec.description));
  put(in + "licence.txt", publisher_text(run.spec.licence));
  put(in + "copyright.txt", publisher_text(run.spec.copyright));
  std::string files;
  for (const BundleFile& file : run.spec.files) {
    put(in + file.name, file.bytes, file.date, file.time);
    files += " " + shell_word(in + file.name);
  }
  ASSERT_EQ(shell("TZ=" + std::string(ZONE) + " " + shell_word(prefix.path() + "/bin/bundlet") +
                  " pack -o " + shell_word(run.bundle) + " --description " +
                  shell_word(in + "description.txt") + " --licence " + shell_word(in + "licence.txt") +
                  " --copyright " + shell_word(in + "copyright.txt") + " --accept-word AGREE" + files +
                  " >/dev/null"),
            0);
  EXPECT_TRUE(read_file(run.bundle).compare(0, stub.size(), stub) == 0)
      << "the bundle is not made of the installed stub";

  ASSERT_TRUE(run.start(zoned_options()));
  ASSERT_TRUE(run.pass_notice());
  ASSERT_TRUE(run.page_to_final());
  ASSERT_TRUE(run.accept());
  ASSERT_TRUE(run.shows(DIALOG_TOP, DIALOG_LEFT, COPY_COMPLETE));
  EXPECT_EQ(run.end_with_enter(), ExitStatus::code_of(1));
  for (const BundleFile& file : run.spec.files) expect_delivered(run.dir.path(), file);
}

}  // namespace
}  // namespace bundlet::e2e
