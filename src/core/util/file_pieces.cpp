/*
 * Builds the piece list: the first record reserves an empty slot for the head, and Finish fills
 * that slot and appends the tail.
 */
#include "core/util/file_pieces.h"

namespace qm {

void FilePieces::AppendRecord(std::string_view record) {
  if (record.empty()) return;
  if (last_is_record_) {
    std::string_view& last = pieces.back();
    // A record that starts where the last one ends extends that piece instead of adding a new one.
    if (last.data() + last.size() == record.data()) {
      last = std::string_view(last.data(), last.size() + record.size());
      records_size_ += record.size();
      return;
    }
  }
  if (pieces.empty()) pieces.emplace_back();  // the head's place
  pieces.push_back(record);
  records_size_ += record.size();
  last_is_record_ = true;
}

void FilePieces::Finish() {
  if (pieces.empty()) pieces.emplace_back();
  pieces.front() = head;
  pieces.push_back(tail);
  last_is_record_ = false;
}

std::string FilePieces::Join() const {
  std::string out;
  out.reserve(size());
  for (std::string_view p : pieces) out += p;
  return out;
}

}  // namespace qm
