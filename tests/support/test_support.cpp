/*
 * Shared test helpers. They create and remove temporary folders, find fixture files, and read a
 * standard versification once from a fixture file. That versification is used to build whole
 * Bibles and, with DefaultVerseText, to fill in verse text. Other helpers read and write raw file
 * bytes and run work in a forked child that runs as the nobody ids. A final helper checks that
 * damaged copies of a file fail to open with the expected errors. StandardBible builds one Bible
 * per process and keeps it, together with its folder, until exit.
 */
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/modules/module_error.h"

namespace qm::testing {

// QM_FIXTURES_DIR is a compile-time macro that names the fixture folder.
std::string FixturePath(const std::string& name) { return std::string(QM_FIXTURES_DIR) + "/" + name; }

TempDir::TempDir() {
  // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own buffer.
  std::string tmpl = (std::filesystem::temp_directory_path() / "qmtest-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are restored first so that folders a test made unreadable can still be
  // removed. Errors are collected in ec and ignored.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

const std::vector<BookShape>& StandardVersification() {
  // Parsed on the first call only. Each line reads "long|short|counts"; for example, "Name|Nm|3 4"
  // gives a book with two chapters of 3 and 4 verses. Blank lines and lines starting with # are
  // skipped.
  static const std::vector<BookShape> books = [] {
    std::vector<BookShape> out;
    std::ifstream in(FixturePath("versification.txt"));
    if (!in) throw std::runtime_error("versification fixture missing");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      BookShape b;
      size_t p1 = line.find('|'), p2 = line.find('|', p1 + 1);
      b.long_title = line.substr(0, p1);
      b.short_title = line.substr(p1 + 1, p2 - p1 - 1);
      std::istringstream counts(line.substr(p2 + 1));
      int n;
      while (counts >> n) b.verses_per_chapter.push_back(n);
      out.push_back(std::move(b));
    }
    return out;
  }();
  return books;
}

// The first argument, the running verse index, is ignored, and book is one-based. Chapter 3, verse
// 17 of a book titled John gives "Text of John 3:17.".
std::optional<std::string> DefaultVerseText(int, int book, int chapter, int verse) {
  return "Text of " + StandardVersification()[book - 1].long_title + " " + std::to_string(chapter) +
         ":" + std::to_string(verse) + ".";
}

std::string BuildStandardBible(const std::string& path, BibleModuleInfo info, VerseTextFn text,
                               ShortTitles short_titles) {
  BibleModuleWriter w(std::move(info));
  const auto& books = StandardVersification();
  for (const auto& b : books) {
    w.AddBook(short_titles == ShortTitles::kSameAsLong ? b.long_title : b.short_title, b.long_title);
  }
  // index counts verses across the whole Bible, starting at 1, and text receives it with the book,
  // chapter and verse.
  int index = 0;
  for (size_t bi = 0; bi < books.size(); ++bi) {
    const auto& chapters = books[bi].verses_per_chapter;
    for (size_t ci = 0; ci < chapters.size(); ++ci) {
      for (int v = 1; v <= chapters[ci]; ++v) {
        ++index;
        const int b = static_cast<int>(bi) + 1, c = static_cast<int>(ci) + 1;
        w.AddVerse(b, c, v, text(index, b, c, v));
      }
    }
  }
  w.WriteFile(path);
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string RunAsNobody(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t pid = ::fork();
  // In the child, setgid must come before setuid, because once the user is nobody it can no longer
  // change its group.
  if (pid == 0) {
    ::close(fds[0]);
    std::string report;
    if (::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0) {
      report = std::string("cannot become nobody: ") + std::strerror(errno);
    } else {
      report = work();
    }
    const ssize_t written = ::write(fds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[4096];
  // read returns 0 at end of file only after the child exits, because the parent closed its own
  // write end.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An abnormal or non-zero exit is appended to whatever the child wrote. An empty result
  // therefore means the work returned nothing and the child exited with 0.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "child status " + std::to_string(status);
  return report;
}

const TQMBibleModule& StandardBible() {
  // dir is constructed before bible, so at exit the Bible is destroyed before its folder is
  // removed.
  static const TempDir dir;
  static const TQMBibleModule bible(BuildStandardBible(dir.File("kjv.qmb"), BibleModuleInfo{"King James", "KJV", "", false}));
  return bible;
}

void ExpectDamagedFilesFail(const std::string& original, const std::string& path,
                            const std::vector<DamageCase>& cases,
                            const std::function<void(const std::string& path)>& open) {
  // Each case damages a fresh copy of original, so the cases never affect one another. Exceptions
  // other than ECreateError are not caught here.
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = original;
    c.damage(bytes);
    WriteFileBytes(path, bytes);
    try {
      open(path);
      ADD_FAILURE() << "opened";
    } catch (const ECreateError& e) {
      const std::string msg = e.what();
      // An expectation ending in "..." is a prefix that the message must start with, followed by
      // the path. For example, "Bad header..." with path /t/x requires a message beginning "Bad
      // header/t/x".
      if (c.expected.size() > 3 && c.expected.compare(c.expected.size() - 3, 3, "...") == 0) {
        EXPECT_EQ(msg.rfind(c.expected.substr(0, c.expected.size() - 3) + path, 0), 0u) << msg;
      } else {
        EXPECT_EQ(msg, c.expected);
      }
    }
  }
}

}  // namespace qm::testing
