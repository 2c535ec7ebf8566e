// Searching and editing the items of a line piece by piece. An item may run
// across pieces, so the scans carry their state (inside an item or not, the
// item count) from one piece to the next.
#include "item_stream.h"

#include <algorithm>

namespace kelvane {

ItemBytes::ItemBytes(const charset& set, const CodePage& code_page) {
  for (int byte = 0; byte < 256; ++byte)
    members_[byte] = kelvane::is_member(set, code_page.decode(static_cast<unsigned char>(byte)));
}

std::size_t ItemBytes::next_change(std::string_view piece, std::size_t from, bool member) const {
  while (from < piece.size() && is_member(piece[from]) == member) ++from;
  return from;
}

namespace {

// A line streamed past with items replaced. A '+' that a number's text
// replaces is held back until the item after it shows whether it is that
// number's; an exponent that goes with a number is read and left out.
class EditedLineCopy {
 public:
  EditedLineCopy(LineWriter& out, const ItemReplacements& replacements, const NumberReaches& reaches,
                 const ItemBytes& item_bytes, const TextEncoding& encoding)
      : out_(out), replacements_(replacements), reaches_(reaches), item_bytes_(item_bytes), encoding_(encoding),
        next_(replacements.begin()) {
    if (next_ == replacements_.end()) phase_ = Phase::kRest;
  }

  bool run(LineReader& in) {
    std::string_view piece;
    while (in.read_line_piece(piece)) {
      for (std::size_t pos = 0; pos < piece.size();) pos = step(piece, pos);
    }
    release_plus();
    if (phase_ == Phase::kReplaced && reach_.exponent_gap > 0) fits_ = false;  // no exponent came
    if (phase_ == Phase::kReplaced || phase_ == Phase::kExponent) ++next_;     // the item ended with the line
    if (phase_ == Phase::kExponentGap) fits_ = false;
    out_.end_line(in.line_end());
    return fits_ && next_ == replacements_.end();
  }

 private:
  enum class Phase { kGap, kItem, kReplaced, kExponentGap, kExponent, kRest };

  std::size_t step(std::string_view piece, std::size_t pos) {
    switch (phase_) {
      case Phase::kRest:
        out_.write(piece.substr(pos));
        return piece.size();
      case Phase::kItem:
      case Phase::kReplaced:
      case Phase::kExponent:
        return step_in_item(piece, pos);
      case Phase::kExponentGap:
        return step_in_exponent_gap(piece, pos);
      case Phase::kGap:
        break;
    }
    if (item_bytes_.is_member(piece[pos])) {
      start_item();
      return pos;
    }
    const std::size_t end = item_bytes_.next_change(piece, pos, false);
    release_plus();
    // A '+' the next item's number replaces is held, unless more of the gap follows it.
    const bool plus_wanted = next_->first == item_ + 1 && reach_of(reaches_, next_->first).plus;
    const bool hold = plus_wanted && piece[end - 1] == '+';
    out_.write(piece.substr(pos, end - pos - (hold ? 1 : 0)));
    held_plus_ = hold;
    return end;
  }

  std::size_t step_in_item(std::string_view piece, std::size_t pos) {
    const std::size_t end = item_bytes_.next_change(piece, pos, true);
    if (phase_ == Phase::kItem) out_.write(piece.substr(pos, end - pos));
    if (end == piece.size()) return end;
    if (phase_ == Phase::kItem) {
      phase_ = Phase::kGap;
    } else if (phase_ == Phase::kReplaced && reach_.exponent_gap > 0) {
      phase_ = Phase::kExponentGap;
      gap_read_ = 0;
    } else {
      finish_replacement();
    }
    return end;
  }

  std::size_t step_in_exponent_gap(std::string_view piece, std::size_t pos) {
    if (item_bytes_.is_member(piece[pos])) {
      if (gap_read_ != reach_.exponent_gap) fits_ = false;
      ++item_;
      phase_ = Phase::kExponent;
      return pos;
    }
    if (gap_read_ >= reach_.exponent_gap || !fits_exponent_gap(piece[pos], gap_read_)) fits_ = false;
    ++gap_read_;
    return pos + 1;
  }

  void start_item() {
    const bool plus_held = held_plus_;
    held_plus_ = false;
    if (++item_ != next_->first) {
      if (plus_held) out_.write("+");
      phase_ = Phase::kItem;
      return;
    }
    reach_ = reach_of(reaches_, item_);
    if (reach_.plus != plus_held) fits_ = false;
    if (plus_held && !reach_.plus) out_.write("+");
    bool substituted = false;  // the file's plan tells which rows had a "?"
    out_.write(encoding_.encode(next_->second, substituted));
    phase_ = Phase::kReplaced;
  }

  void finish_replacement() {
    ++next_;
    phase_ = next_ == replacements_.end() ? Phase::kRest : Phase::kGap;
  }

  void release_plus() {
    if (held_plus_) out_.write("+");
    held_plus_ = false;
  }

  LineWriter& out_;
  const ItemReplacements& replacements_;
  const NumberReaches& reaches_;
  const ItemBytes& item_bytes_;
  const TextEncoding& encoding_;
  ItemReplacements::const_iterator next_;
  Phase phase_ = Phase::kGap;
  std::int64_t item_ = 0;
  NumberReach reach_;    // of the item being replaced
  bool held_plus_ = false;
  int gap_read_ = 0;     // bytes of an exponent's gap read
  bool fits_ = true;     // the line is as the plan found it
};

}  // namespace

bool copy_edited_line(LineReader& in, LineWriter& out, const ItemReplacements& replacements,
                      const ItemBytes& item_bytes, const TextEncoding& encoding, const NumberReaches& reaches) {
  return EditedLineCopy(out, replacements, reaches, item_bytes, encoding).run(in);
}

namespace {

void keep(ItemExcerpt& excerpt, std::string_view bytes, std::size_t limit) {
  const std::size_t room = limit - std::min(limit, excerpt.bytes.size());
  excerpt.bytes.append(bytes.substr(0, room));
  if (bytes.size() > room) excerpt.cut = true;
}

}  // namespace

LineItems read_line_items(LineReader& in, const std::set<std::int64_t>& wanted,
                          const ItemBytes& item_bytes, std::size_t limit) {
  LineItems found;
  auto next = wanted.lower_bound(1);
  bool in_item = false;
  ItemExcerpt* excerpt = nullptr;  // of the item being read, when it is wanted
  std::string_view piece;
  while (in.read_line_piece(piece)) {
    // Past the last wanted item the rest of the line is only read.
    for (std::size_t pos = 0; pos < piece.size() && next != wanted.end();) {
      const std::size_t change = item_bytes.next_change(piece, pos, in_item);
      if (excerpt != nullptr) keep(*excerpt, piece.substr(pos, change - pos), limit);
      pos = change;
      if (pos == piece.size()) break;
      in_item = !in_item;
      if (in_item && ++found.counted == *next) {
        excerpt = &found.excerpts[*next];
      } else if (!in_item && excerpt != nullptr) {
        excerpt = nullptr;
        ++next;
      }
    }
  }
  return found;
}

void skip_line(LineReader& in) {
  std::string_view piece;
  while (in.read_line_piece(piece)) {
  }
}

}  // namespace kelvane
