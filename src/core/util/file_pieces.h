// A module file laid out as pieces in file order, for writing it without
// joining it first (WriteFileDurably / WriteFileReplacing take the pieces):
//
//   head     header and table, owned; its values are set after the records
//            are laid, since they depend on where the records end
//   records  views into memory the caller keeps alive until the write is
//            done (an open file's image, a builder's own strings); records
//            that lie one after another in memory become one piece
//   tail     what follows the records, owned
//
// The pieces view head and tail, so the object is neither copied nor moved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class FilePieces {
 public:
  FilePieces() = default;
  FilePieces(const FilePieces&) = delete;
  FilePieces& operator=(const FilePieces&) = delete;

  std::string head, tail;
  // The file in order; complete after Finish().
  std::vector<std::string_view> pieces;

  // Where the next record starts in the file: the head's size plus the
  // records appended so far.
  // REQUIRES: head has its final size.
  size_t RecordOffset() const { return head.size() + records_size_; }
  // Appends a record after the ones so far; an empty one adds nothing.
  void AppendRecord(std::string_view record);
  // Makes head and tail the first and last pieces.
  // REQUIRES: called once, after the last AppendRecord.
  void Finish();
  // The whole file's size. REQUIRES: Finish() was called.
  size_t size() const { return head.size() + records_size_ + tail.size(); }
  // The pieces joined.
  std::string Join() const;

 private:
  size_t records_size_ = 0;
  // True when the last piece is a record, so that an adjacent record can
  // extend it.
  bool last_is_record_ = false;
};

}  // namespace qm
