// Shared test helpers: fixture files, temporary folders and test Bible
// modules in the standard 31102-verse versification, built at test time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/bible_writer.h"

namespace qm::testing {

// Absolute path of a file in tests/fixtures.
std::string FixturePath(const std::string& name);

// A fresh folder under the system's temporary folder, removed (with its
// contents) on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct BookShape {
  std::string long_title;
  std::string short_title;
  std::vector<int> verses_per_chapter;
};

// The 66 books of the standard versification (tests/fixtures/versification.txt).
const std::vector<BookShape>& StandardVersification();

// Text of one verse for BuildStandardBible; nullopt = no text for the verse.
using VerseTextFn = std::function<std::optional<std::string>(int index, int book, int chapter, int verse)>;

// "Book c:v" in words the writer indexes, e.g. "genesis one" style texts are
// not needed: the default text of verse (b, c, v) is "Text of <long title>
// <c>:<v>." so every verse has distinct, recognisable text.
std::optional<std::string> DefaultVerseText(int index, int book, int chapter, int verse);

// The short book titles a test Bible carries: the fixture's abbreviations
// ("Ge", "1Jo") or the long titles again, as the library converter writes.
enum class ShortTitles { kAbbreviated, kSameAsLong };

// Writes a 31102-verse module to path with the standard books and returns
// path. `text` defaults to DefaultVerseText.
std::string BuildStandardBible(const std::string& path, BibleModuleInfo info,
                               VerseTextFn text = DefaultVerseText,
                               ShortTitles short_titles = ShortTitles::kAbbreviated);

// The plain standard Bible most tests read references and verse indexes
// from: "King James", "KJV", DefaultVerseText, no markup flags. Built once
// per test program in a temporary folder on first use; lives until the
// program ends.
const TQMBibleModule& StandardBible();

// One damaged copy of a module file and the message opening it must raise.
struct DamageCase {
  const char* name;
  std::function<void(std::string&)> damage;
  std::string expected;  // whole message, or its start when it ends in "..." (the path follows)
};

// For each case: writes the damage of original to path and expects open(path)
// to raise ECreateError with the case's message.
void ExpectDamagedFilesFail(const std::string& original, const std::string& path,
                            const std::vector<DamageCase>& cases,
                            const std::function<void(const std::string& path)>& open);

// Reads a whole file / writes a whole file (test helpers; throw on failure).
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The user id and group id of "nobody".
inline constexpr unsigned kNobodyId = 65534;

// Runs work in a forked child that has become "nobody", so that file
// permissions hold even when the tests run as root, and returns what work
// returned; a child that cannot drop its privileges or does not end normally
// returns a text that says so.
std::string RunAsNobody(const std::function<std::string()>& work);

}  // namespace qm::testing
