// Note-set import: a note set made from the input is opened and loaded,
// and every note is converted to its stored form, which must fit one
// comment record. With the input's "whole import" flag the set is also
// written as a user commentary, which must then open and read like any
// commentary this program writes (that path writes 31102 slots, so it runs
// only when the input asks for it).
//
// Input: one byte (bit 7: whole import; bits 0..6: k), then k records
// (uint16 verse position, uint32 offset into the data, little-endian), then
// the data file. The index gives each listed position its offset; every
// other position takes the offset of the next listed one (or the data
// size), so its note is empty. Offsets out of order or past the data are
// passed on as they are: the loader must reject them.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/commentary_module.h"
#include "core/shell/note_set_import.h"
#include "core/util/coding.h"
#include "core/util/zlib_codec.h"
#include "fuzz/fuzz_support.h"

namespace qm::fuzz {

namespace {

class QuietFeedback : public TImportFeedback {
 public:
  void BeginPass(const std::string&, int) override {}
  void Progress(int, const std::string&) override {}
  bool AbortRequested() override { return false; }
  void ShowError(const std::string& message) override { errors.push_back(message); }
  std::vector<std::string> errors;
};

}  // namespace

int FuzzNoteSet(const uint8_t* data, size_t size) {
  const TQMBibleModule& bible = StandardBible();
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const uint8_t flags = in.empty() ? 0 : static_cast<uint8_t>(in[0]);
  const bool whole_import = (flags & 0x80) != 0;
  const size_t k = flags & 0x7F;
  if (in.size() < 1 + 6 * k) return 0;
  const std::string_view notes_data = in.substr(1 + 6 * k);

  std::vector<int64_t> listed(kNoteSetVerses, -1);
  for (size_t i = 0; i < k; ++i) {
    const char* rec = in.data() + 1 + 6 * i;
    const size_t position = DecodeFixed16(rec) % kNoteSetVerses;
    listed[position] = DecodeFixed32(rec + 2);
  }
  std::string index(kNoteSetIndexSize, '\0');
  uint32_t next = static_cast<uint32_t>(notes_data.size());
  for (int p = kNoteSetVerses - 1; p >= 0; --p) {
    if (listed[static_cast<size_t>(p)] >= 0) next = static_cast<uint32_t>(listed[static_cast<size_t>(p)]);
    EncodeFixed32(index.data() + 4 * p, next);
  }
  WriteScratchFile("notes.nmi", index);
  WriteScratchFile("notes.nmd", notes_data);

  QuietFeedback feedback;
  TNoteSetFiles files;
  FuzzCheck(OpenNoteSet(ScratchFolder() + "/notes.nmi", &files, feedback), "OpenNoteSet refused a complete set");
  TNoteSet notes;
  const TImportResult loaded = LoadNoteSet(files, &notes, feedback);
  FuzzCheck(loaded != TImportResult::kAborted, "load aborted without a request");
  if (loaded == TImportResult::kFailed) {
    FuzzCheck(!feedback.errors.empty(), "a failed load showed no message");
    return 0;
  }

  for (const std::vector<std::string>& lines : notes.lines) {
    if (lines.empty()) continue;
    bool shortened = false;
    const std::string stored = FitNoteToRecord(ConvertNoteLines(lines, bible), "notes", &shortened);
    FuzzCheck(Deflate(stored).size() <= 65535, "a converted note does not fit one comment record");
  }
  if (!whole_import) return 0;

  const std::string program = ScratchFolder() + "/program/";
  const std::string target = program + "User/FZ.qmc";
  ::unlink(target.c_str());
  TImportEnvironment env;
  env.program_folder = program;
  env.reference_bible = &bible;
  TConvertReport report;
  const TImportResult converted = ConvertNoteSet(notes, "Fuzzed Notes", "FZ", env, feedback, "notes", &report);
  FuzzCheck(converted == TImportResult::kImported, "a loaded note set did not convert");
  FuzzCheck(report.notes_written == notes.count, "converted note count differs from the loaded one");

  TQMCommentaryModule m(target);  // ECreateError here escapes: the import wrote a bad file
  FuzzCheck(static_cast<int>(m.CommentedVerses().size()) == notes.count, "commented-verse list incomplete");
  volatile size_t sink = 0;
  for (int p = 0; p < m.VerseCount(); ++p) {
    if (m.HasComment(p)) sink = sink + m.GetComment(p).size();
  }
  ::unlink(target.c_str());
  return 0;
}

}  // namespace qm::fuzz
