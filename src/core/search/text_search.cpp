#include "core/search/text_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <bitset>
#include <charconv>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "core/export/entry_export.h"

namespace qm {

namespace {

void LowerAsciiInPlace(std::string* s) {
  // Eight bytes at a time: a byte below 0x80 gets 0x20 added when it lies
  // in 'A'..'Z' (the sums of its low seven bits cannot carry into the next
  // byte).
  constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  char* p = s->data();
  const size_t n = s->size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    const uint64_t low7 = x & ~kHigh;
    const uint64_t at_least_a = low7 + (0x80 - 'A') * kOnes;
    const uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;
    const uint64_t upper = at_least_a & ~past_z & ~x & kHigh;
    x |= upper >> 2;
    std::memcpy(p + i, &x, 8);
  }
  for (; i < n; ++i) {
    if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] + ('a' - 'A'));
  }
}

// One of 63 classes of a byte: one per letter (a..z and A..Z together), one
// per digit, the remaining bytes shared among 27 classes.
// Stripping display codes only removes bytes and puts a space for each tag,
// so every other byte of a match lies in the stored text (as it is or, when
// the search ignores case, as the other case of the letter): a text lacking
// the class of one of the needle's bytes cannot match.
uint64_t ByteClassBit(unsigned char b) {
  if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + ('a' - 'A'));
  if (b >= 'a' && b <= 'z') return uint64_t{1} << (b - 'a');
  if (b >= '0' && b <= '9') return uint64_t{1} << (26 + b - '0');
  return uint64_t{1} << (36 + b % 27);
}

// The bytes below this are all letters and digits and the punctuation of
// ASCII, whose classes a compressed header gives exactly; the classes of
// the bytes from here on (braces, tilde and the Windows-1252 upper half) are
// taken as possible without reading their codes: they are rare in needles,
// and the codes of the letters and digits are what passes units over.
constexpr int kClassExactBelow = '{';

// The most a scanning thread's text buffer keeps between units.
constexpr size_t kKeptBufferBytes = size_t{1} << 20;

const std::array<uint64_t, 256>& ByteClassBits() {
  static const std::array<uint64_t, 256> kBits = [] {
    std::array<uint64_t, 256> bits{};
    for (int b = 0; b < 256; ++b) bits[static_cast<size_t>(b)] = ByteClassBit(static_cast<unsigned char>(b));
    return bits;
  }();
  return kBits;
}

// The classes of every byte of a unit's stored text: four independent
// accumulators, so that the loop is not one long chain of ORs.
uint64_t TextClasses(std::string_view text) {
  const std::array<uint64_t, 256>& bits = ByteClassBits();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  uint64_t m0 = 0, m1 = 0, m2 = 0, m3 = 0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    m0 |= bits[p[i]];
    m1 |= bits[p[i + 1]];
    m2 |= bits[p[i + 2]];
    m3 |= bits[p[i + 3]];
  }
  for (; i < n; ++i) m0 |= bits[p[i]];
  return m0 | m1 | m2 | m3;
}

// The classes of a set of bytes.
uint64_t BytesClasses(const std::bitset<256>& bytes) {
  const std::array<uint64_t, 256>& bits = ByteClassBits();
  // The classes of all 64 bytes of each word: the upper bytes a compressed
  // header is not asked about are all present.
  static const std::array<uint64_t, 4> kWholeWord = [&bits] {
    std::array<uint64_t, 4> whole{};
    for (size_t b = 0; b < 256; ++b) whole[b / 64] |= bits[b];
    return whole;
  }();
  const std::bitset<256> low_word(~uint64_t{0});
  uint64_t mask = 0;
  // A word of 64 bytes at a time, visiting only the bytes present.
  for (size_t base = 0; base < 256; base += 64) {
    uint64_t word = ((bytes >> base) & low_word).to_ullong();
    if (word == ~uint64_t{0}) {
      mask |= kWholeWord[base / 64];
      continue;
    }
    for (; word != 0; word &= word - 1) mask |= bits[base + static_cast<size_t>(std::countr_zero(word))];
  }
  return mask;
}

// The classes a text must hold to contain needle: those of its bytes other
// than blanks (a tag in the stored text becomes a blank when stripped).
uint64_t NeedleClasses(std::string_view needle) {
  const std::array<uint64_t, 256>& bits = ByteClassBits();
  uint64_t mask = 0;
  for (char c : needle) {
    if (c != ' ') mask |= bits[static_cast<unsigned char>(c)];
  }
  return mask;
}

int DefaultScanThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(TResourceTextSearch::kMaxScanThreads)));
}

// The units a thread scans in one go: enough to make handing out runs cheap
// next to inflating them, few enough that a Find that stops early wastes
// little of the other threads' work.
constexpr int kRunUnits = 64;

// One run of units as the thread that scanned it left it.
struct ScannedRun {
  std::atomic<bool> done{false};
  uint64_t present = 0;  // bit i: unit first + i exists and was scanned
  int hit = -1;          // the first unit of the run whose text holds the needle
  int failed = -1;       // the unit whose reading raised error; the run ends there
  std::exception_ptr error;
};

}  // namespace

std::string TSearchableResource::Title() const {
  return commentary_ ? commentary_->GetTitle() : book_->GetTitle();
}

int TSearchableResource::UnitLimit() const {
  return commentary_ ? TQMCommentaryModule::kVerseSlots : book_->EntryCount();
}

bool TSearchableResource::HasUnit(int unit) const {
  if (unit < 0 || unit >= UnitLimit()) return false;
  return commentary_ ? commentary_->HasComment(unit) : true;
}

std::string TSearchableResource::SearchText(int unit) const {
  try {
    if (commentary_) {
      if (!commentary_->HasComment(unit)) return "";
      return StripDisplayCodes(commentary_->GetComment(unit));
    }
    return StripDisplayCodes(book_->GetEntryText(unit));
  } catch (const std::exception&) {
    return "";  // a damaged record: nothing to find in it
  }
}

std::string_view TSearchableResource::StoredRecord(int unit) const {
  if (commentary_) return commentary_->HasComment(unit) ? commentary_->StoredComment(unit) : std::string_view();
  return book_->StoredBody(unit);
}

void TSearchableResource::ReadAhead(int first, int end) const {
  if (commentary_ != nullptr) {
    commentary_->ReadAhead(first, end);
  } else {
    book_->ReadAhead(first, end);
  }
}

void TSearchableResource::PrepareScan() const {
  if (byte_masks_.size() != static_cast<size_t>(UnitLimit())) byte_masks_.assign(UnitLimit(), 0);
}

bool TSearchableResource::UnitContains(int unit, std::string_view needle, bool case_sensitive,
                                       RecordInflater* inflater) const {
  const uint64_t wanted = NeedleClasses(needle);
  uint64_t& known = byte_masks_[static_cast<size_t>(unit)];
  // Most units lack one of the needle's letters: they are passed over
  // without stripping their codes, once known without inflating them, and
  // the first time often from the header of their compressed text alone.
  if ((known & kMaskKnown) != 0 && (wanted & ~known) != 0) return false;
  std::string_view stored;
  try {
    const std::string_view record = StoredRecord(unit);
    if (!record.empty()) {
      std::bitset<256> possible;
      if (known == 0 && PossibleBytes(record, &possible, kClassExactBelow)) {
        const uint64_t classes = BytesClasses(possible) | kMaskKnown;
        if ((wanted & ~classes) != 0) {
          known = classes;
          return false;
        }
      }
      stored = inflater->Inflate(record);
    }
  } catch (const std::exception&) {
    stored = {};  // a damaged record: nothing to find in it
  }
  known = TextClasses(stored) | kMaskKnown;
  if ((wanted & ~known) != 0) return false;
  // One buffer per scanning thread, reused from unit to unit; the caller's
  // thread does not keep the room an unusually long text took.
  thread_local std::string text;
  StripDisplayCodes(stored, &text);
  if (!case_sensitive) LowerAsciiInPlace(&text);
  const bool found = text.find(needle) != std::string::npos;
  if (text.capacity() > kKeptBufferBytes) std::string().swap(text);
  return found;
}

std::string TSearchableResource::ProgressText(int unit) const {
  std::string text;
  ProgressText(unit, &text);
  return text;
}

void TSearchableResource::ProgressText(int unit, std::string* out) const {
  // Built in place: a scan reports every unit.
  char digits[16];
  out->assign("Searching ");
  out->append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, unit + 1).ptr - digits));
  out->push_back('/');
  out->append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, UnitLimit()).ptr - digits));
  out->append("...");
}

const char* TSearchableResource::NotFoundMessage() const {
  return commentary_ ? kCommentaryTextNotFoundMessage : kBookTextNotFoundMessage;
}

std::string PrepareSearchText(std::string_view text, bool case_sensitive) {
  std::string s(text);
  if (!case_sensitive) LowerAsciiInPlace(&s);
  return s;
}

bool IsBlankSearchText(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > ' ') return false;
  }
  return true;
}

TResourceTextSearch::TResourceTextSearch(const TSearchableResource& resource, TTextSearchHost& host)
    : resource_(resource), host_(host), scan_threads_(DefaultScanThreads()) {}

void TResourceTextSearch::SetScanThreads(int threads) { scan_threads_ = std::max(1, threads); }

void TResourceTextSearch::Run() {
  const std::string caption = "Search " + resource_.Title();
  for (;;) {
    const TFindRequest request = host_.ShowFindDialog(caption);
    if (request.button == TFindButton::kCancel) return;
    host_.ProcessMessages();
    Find(request.button == TFindButton::kFindFirst ? TFindMode::kFirst : TFindMode::kNext, request.text,
         request.case_sensitive);
  }
}

int TResourceTextSearch::Scan(int start, std::string_view needle, bool case_sensitive) {
  const int limit = resource_.UnitLimit();
  if (start < 0) start = 0;
  if (start >= limit) return -1;
  resource_.PrepareScan();
  const int run_count = (limit - start + kRunUnits - 1) / kRunUnits;
  const auto runs = std::make_unique<ScannedRun[]>(static_cast<size_t>(run_count));
  std::atomic<int> next_run{0};  // the next run no thread has taken
  std::atomic<bool> stop{false};

  // Scans the next run not taken yet; false when none is left.
  auto scan_next = [&](RecordInflater& inflater) {
    const int r = next_run.fetch_add(1, std::memory_order_relaxed);
    if (r >= run_count) return false;
    ScannedRun& run = runs[static_cast<size_t>(r)];
    const int first = start + r * kRunUnits, end = std::min(limit, first + kRunUnits);
    resource_.ReadAhead(first, end);
    for (int unit = first; unit < end; ++unit) {
      try {
        if (!resource_.HasUnit(unit)) continue;
        run.present |= uint64_t{1} << (unit - first);
        if (resource_.UnitContains(unit, needle, case_sensitive, &inflater)) {
          run.hit = unit;
          break;
        }
      } catch (...) {
        run.failed = unit;
        run.error = std::current_exception();
        break;
      }
    }
    run.done.store(true, std::memory_order_release);
    run.done.notify_one();
    return true;
  };

  // The other threads take runs until none is left or the caller is done.
  // They are told to stop and joined however this function ends, before
  // anything they use goes away.
  struct Helpers {
    std::atomic<bool>& stop;
    std::vector<std::thread> threads;
    ~Helpers() {
      stop.store(true, std::memory_order_relaxed);
      for (std::thread& t : threads) t.join();
    }
  } helpers{stop, {}};
  const int helper_count = std::min(scan_threads_, run_count) - 1;
  for (int i = 0; i < helper_count; ++i) {
    try {
      helpers.threads.emplace_back([&] {
        try {
          RecordInflater inflater;
          while (!stop.load(std::memory_order_relaxed) && scan_next(inflater)) {
          }
        } catch (...) {
          // Without an inflater this thread takes no run: the others do them.
        }
      });
    } catch (const std::system_error&) {
      break;  // no more threads: fewer of them share the scan
    }
  }

  // Runs in unit order: the caller scans runs itself while the next one to
  // report is still being scanned elsewhere, and waits only when every run
  // is taken.
  RecordInflater inflater;
  std::string status;
  for (int r = 0; r < run_count; ++r) {
    ScannedRun& run = runs[static_cast<size_t>(r)];
    while (!run.done.load(std::memory_order_acquire)) {
      if (!scan_next(inflater)) run.done.wait(false, std::memory_order_acquire);
    }
    const int first = start + r * kRunUnits, end = std::min(limit, first + kRunUnits);
    for (int unit = first; unit < end; ++unit) {
      if ((run.present >> (unit - first) & 1) != 0) {
        resource_.ProgressText(unit, &status);
        host_.SetStatus(status);
      }
      if (unit == run.failed) std::rethrow_exception(run.error);
      if (unit == run.hit) return unit;
    }
  }
  return -1;
}

bool TResourceTextSearch::Find(TFindMode mode, std::string_view typed, bool case_sensitive) {
  if (IsBlankSearchText(typed)) {
    host_.ShowInformation(kNoSearchWordsMessage);
    return false;
  }
  const std::string needle = PrepareSearchText(typed, case_sensitive);
  bool found = false;
  for (;;) {
    const int place = host_.CurrentPlace();
    int start = 0;
    if (mode == TFindMode::kNext) {
      if (host_.FindInShownText(needle, case_sensitive)) {
        found = true;
        break;
      }
      start = place + 1;
    }
    const int unit = Scan(start, needle, case_sensitive);
    if (unit >= 0) {
      host_.ShowUnit(unit);
      host_.FindInShownText(needle, case_sensitive);
      found = true;
      break;
    }
    if (place == 0 || mode == TFindMode::kFirst) {
      host_.SetStatus("");
      host_.ShowInformation(resource_.NotFoundMessage());
      break;
    }
    host_.SetStatus("");
    if (!host_.AskYesNo(kSearchAgainQuestion)) break;
    mode = TFindMode::kFirst;
  }
  host_.SetStatus("");
  return found;
}

}  // namespace qm
