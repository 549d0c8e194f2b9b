// Shared pieces of the fuzz targets: the entry points of every target, a
// scratch folder for the files the readers open, the fixed modules the
// reference parser, the search and the note-set import run against, and the
// small valid inputs the seed corpus is made of.
//
// Each target is a plain function over one input (never throws, never
// keeps state between inputs except the fixed modules built on first use),
// so the same code runs under libFuzzer (fuzz_main.cpp), in the regression
// test that replays stored inputs, and in the seed maker's self-check.
//
// A target accepts the errors its reader documents for damaged input
// (EModuleError and its kinds, ZlibError). Anything else escapes: libFuzzer
// reports an escaped exception as a crash, the regression test as a
// failure. A broken invariant (a result the reader promises never to give)
// ends the process through FuzzCheck with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {
class TQMBibleModule;
class TSearchableResource;
}

namespace qm::fuzz {

using FuzzFunction = int (*)(const uint8_t* data, size_t size);

// The targets, one per reader.
int FuzzBibleModule(const uint8_t* data, size_t size);
int FuzzStrongsModule(const uint8_t* data, size_t size);
int FuzzBookModule(const uint8_t* data, size_t size);
int FuzzCommentaryModule(const uint8_t* data, size_t size);
int FuzzNoteSet(const uint8_t* data, size_t size);
int FuzzSettings(const uint8_t* data, size_t size);
int FuzzReferenceParser(const uint8_t* data, size_t size);
int FuzzBibleSearch(const uint8_t* data, size_t size);

struct FuzzTarget {
  const char* name;  // also the folder name of its corpus and regressions
  FuzzFunction run;
};

// Every target, in a fixed order.
const std::vector<FuzzTarget>& AllTargets();

// Ends the process with a message when ok is false.
void FuzzCheck(bool ok, const char* what);

// A private folder for the files of one process (in $QM_FUZZ_SCRATCH when
// set, else on /dev/shm when it can be written, else in the system's
// temporary folder), removed at exit. Its path holds no "user", so modules
// opened from it are read-only.
const std::string& ScratchFolder();

// Writes bytes as scratch file `name` (replacing it) and returns its path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// The fixed modules, built once per process on first use:
// a 31102-verse Bible with the standard 66 books (the reference Bible of
// the note-set import and the reference parser), and a small Bible of three
// books with Strong's numbers, footnotes, supplied words and repeated
// words (the search target's module).
const TQMBibleModule& StandardBible();
const TQMBibleModule& SmallBible();

// The file bytes of the small Bible (also a seed of the Bible target).
std::string SmallBibleBytes();

// Input layouts of the targets that do not read one file (documented with
// each target); the seed maker and the tests build inputs with these.
// (verse index, note) pairs, at most 127; whole_import asks the target to
// write and reopen the commentary too.
std::string NoteSetInput(const std::vector<std::pair<int, std::string>>& notes, bool whole_import);
std::string SearchInput(int mode, bool case_sensitive, bool include_footnotes, int start, int end,
                        const std::string& query);

// The seed corpus of one target: small valid inputs, made with the writers.
std::vector<std::string> SeedInputs(const std::string& target);

// Checks that Find's scan of a book or commentary (on several threads,
// passing over units by their compressed headers and by what earlier scans
// learnt) finds, for a few words, the first unit whose text as zlib
// inflates it holds the word, and fails where a one-unit-at-a-time reading
// of the file fails, with the same message.
void CheckFindAgreesWithTexts(const TSearchableResource& resource);

}  // namespace qm::fuzz
