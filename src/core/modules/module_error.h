// The exceptions module readers and writers raise, and the error policy of
// the whole core:
//
// - Readers (the module classes and the data files they open) throw an
//   EModuleError subclass whose message is the exact text the user sees;
//   a read outside the mapped file throws FileRangeError ("File damaged:
//   ..."). The one exception is the verse and entry text that the display
//   and export show in place of a damaged record ("[Non-fatal internal
//   error: " + reason + "]"): only the functions documented to return it
//   put error text into data.
// - Writers (user books and commentaries, and the Bible and Strong's
//   writers of the converter) throw: EWriteError when the file system
//   refuses, ETextTooLong or EModuleError when the content does not fit
//   the format. The previous file stays as it was.
// - Functions that open or create a file at the user's request, and the
//   start-up loaders, for which failing is an expected outcome, return
//   false (or null) and the reason through a `std::string* error` that
//   names the file; they throw only for broken preconditions.
// - Commands that face the user (export, import, search, QuickJump) catch
//   the above and report the message through their host interface; they
//   never throw for an expected failure.
// - A broken precondition (REQUIRES) is a programming error and throws a
//   std::logic_error; nothing catches it to show it as data.
//
// EModuleError is the common base: a caller that only needs "this module
// cannot be used" catches it. A text whose zlib stream is corrupt is
// reported as EDamagedRecord naming the file, the record and zlib's reason.
#pragma once

#include <stdexcept>
#include <string>

namespace qm {

class EModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Bible module file that cannot be opened: "File mapping failed on " +
// file name, "File header invalid: " + magic found, or "File damaged: ...".
class ECreateError : public EModuleError {
 public:
  using EModuleError::EModuleError;
};

// A look-up that met a damaged part of an open module (a record pointing
// outside the file, a corrupt stream). The module stays usable for its other
// records.
class EDamagedRecord : public EModuleError {
 public:
  using EModuleError::EModuleError;
};

// The Strong's data file cannot be used. The open failures carry a leading
// space and the system's message after a line feed (" File open failed on "
// + file name + "\n" + message; likewise " Create map failed on " and
// " File mapping failed on "); a wrong magic gives "File header invalid: " +
// the magic found, the whole message at most 29 characters.
class ESCreateError : public EModuleError {
 public:
  using EModuleError::EModuleError;
};

// A book entry or comment whose compressed form does not fit the 16-bit
// length of its record: "<what> is too long to store (N bytes compressed;
// at most 65535)." Nothing was written.
class ETextTooLong : public EModuleError {
 public:
  using EModuleError::EModuleError;
};

// Rewriting a user module failed on the file system (disk full, folder not
// writable, rename refused); the message carries the system's reason. The
// module file keeps its previous content.
class EWriteError : public EModuleError {
 public:
  using EModuleError::EModuleError;
};

}  // namespace qm
