// Copying a line with its columns kept. Blanks are counted, not written, until
// what follows them shows whether they are the blanks an edit resizes.
#include "column_copy.h"

#include <algorithm>
#include <string>

namespace kelvane {

void write_blanks(LineWriter& out, std::int64_t count) {
  static const std::string kBlanks(4096, ' ');
  for (; count > 0; count -= static_cast<std::int64_t>(kBlanks.size()))
    out.write(std::string_view(kBlanks).substr(
        0, static_cast<std::size_t>(
               std::min<std::int64_t>(count, static_cast<std::int64_t>(kBlanks.size())))));
}

namespace {

// The plan has said already whether a character had to become "?".
std::string encode_text(const TextEncoding& encoding, std::u16string_view text) {
  bool substituted = false;
  return encoding.encode(text, substituted);
}

// One item replaced: its surroundings are learnt on the way, the blanks
// before it held as a count until the blanks after it are counted too.
class OneItemCopy {
 public:
  OneItemCopy(LineWriter& out, std::int64_t item, std::u16string_view text,
              const ItemBytes& item_bytes, const TextEncoding& encoding)
      : out_(out), item_(item), text_(text), item_bytes_(item_bytes), encoding_(encoding) {}

  KeptColumnsCopy run(LineReader& in) {
    std::string_view piece;
    while (in.read_line_piece(piece)) {
      for (std::size_t pos = 0; pos < piece.size() && !failed();) pos = step(piece, pos);
      if (failed()) return result_;
    }
    if (phase_ == Phase::kItem || phase_ == Phase::kAfter) place(false);
    if (failed()) return result_;
    write_blanks(out_, pending_);  // blanks at the end of a line without the item
    out_.end_line(in.line_end());
    return result_;
  }

 private:
  enum class Phase { kBefore, kItem, kAfter, kRest };

  bool failed() const { return result_.found && !result_.fit.fits; }

  std::size_t step(std::string_view piece, std::size_t pos) {
    switch (phase_) {
      case Phase::kRest:
        out_.write(piece.substr(pos));
        return piece.size();
      case Phase::kItem: {
        const std::size_t end = item_bytes_.next_change(piece, pos, true);
        around_.width += static_cast<std::int64_t>(end - pos);
        if (end < piece.size()) phase_ = Phase::kAfter;
        return end;
      }
      case Phase::kAfter:
        if (piece[pos] == ' ' && !item_bytes_.is_member(' ')) {
          ++pending_;
          return pos + 1;
        }
        place(true);
        return pos;
      case Phase::kBefore:
        break;
    }
    return step_before(piece, pos);
  }

  std::size_t step_before(std::string_view piece, std::size_t pos) {
    if (in_item_) {
      const std::size_t end = item_bytes_.next_change(piece, pos, true);
      out_.write(piece.substr(pos, end - pos));
      in_item_ = end == piece.size();
      return end;
    }
    const char byte = piece[pos];
    if (item_bytes_.is_member(byte)) {
      if (++items_ == item_) {
        around_.blanks_before = pending_;
        around_.solid_before = solid_;
        pending_ = 0;
        phase_ = Phase::kItem;
        return pos;
      }
      in_item_ = true;
    } else if (byte == ' ') {
      ++pending_;
      return pos + 1;
    }
    write_blanks(out_, pending_);
    pending_ = 0;
    solid_ = true;
    if (!in_item_) out_.write(piece.substr(pos, 1));
    return in_item_ ? pos : pos + 1;
  }

  // The item and the blanks after it have been read: write the new text.
  void place(bool solid_after) {
    around_.blanks_after = pending_;
    around_.solid_after = solid_after;
    pending_ = 0;
    result_.found = true;
    result_.fit = fit_columns(around_, static_cast<std::int64_t>(text_.size()));
    if (!result_.fit.fits) return;
    write_blanks(out_, result_.fit.blanks_before);
    out_.write(encode_text(encoding_, text_));
    write_blanks(out_, result_.fit.blanks_after);
    phase_ = Phase::kRest;
  }

  LineWriter& out_;
  const std::int64_t item_;
  const std::u16string_view text_;
  const ItemBytes& item_bytes_;
  const TextEncoding& encoding_;
  Phase phase_ = Phase::kBefore;
  std::int64_t items_ = 0;
  bool in_item_ = false;
  bool solid_ = false;        // something other than blanks has been written
  std::int64_t pending_ = 0;  // blanks read and not yet written
  ItemSurroundings around_;
  KeptColumnsCopy result_;
};

// Many items and gaps, as a plan laid them out.
class LaidOutCopy {
 public:
  LaidOutCopy(LineWriter& out, const ItemReplacements& replacements, const GapEdits& gaps,
              const ItemBytes& item_bytes, const TextEncoding& encoding, const NumberReaches& reaches)
      : out_(out),
        replacements_(replacements),
        gaps_(gaps),
        reaches_(reaches),
        item_bytes_(item_bytes),
        encoding_(encoding),
        last_item_(replacements.empty() ? 0 : replacements.rbegin()->first),
        last_gap_(gaps.empty() ? -1 : gaps.rbegin()->first) {}

  bool run(LineReader& in) {
    std::string_view piece;
    while (in.read_line_piece(piece)) {
      for (std::size_t pos = 0; pos < piece.size();) pos = step(piece, pos);
    }
    release_plus();
    if (!in_item_) close_gap();
    if (replacing_ && reach_.exponent_gap > 0 && !in_exponent_) fits_ = false;  // no exponent came
    out_.end_line(in.line_end());
    return fits_ && items_ >= last_item_ && items_ >= last_gap_;
  }

 private:
  // Past the last item and gap edited, the rest is copied as it is.
  bool rest_unchanged() const {
    return in_item_ && !replacing_ && items_ > last_item_ && items_ > last_gap_;
  }

  std::size_t step(std::string_view piece, std::size_t pos) {
    if (rest_unchanged()) {
      out_.write(piece.substr(pos));
      return piece.size();
    }
    if (in_item_) {
      const std::size_t end = item_bytes_.next_change(piece, pos, true);
      if (!replacing_) out_.write(piece.substr(pos, end - pos));
      if (end < piece.size()) end_item();
      return end;
    }
    if (exponent_gap_read_ >= 0) return step_in_exponent_gap(piece, pos);
    const char byte = piece[pos];
    if (item_bytes_.is_member(byte)) {
      start_item();
      return pos;
    }
    release_plus();
    if (byte == ' ') {
      ++pending_;
      return pos + 1;
    }
    write_blanks(out_, middle_ ? pending_ : edited(pending_, &GapBlanks::lead));
    middle_ = true;
    pending_ = 0;
    // A '+' that the next item's number replaces waits for that item.
    if (byte == '+' && reach_of(reaches_, items_ + 1).plus) {
      held_plus_ = true;
    } else {
      out_.write(piece.substr(pos, 1));
    }
    return pos + 1;
  }

  void start_item() {
    const bool plus_held = held_plus_;
    held_plus_ = false;
    const std::int64_t number = items_ + 1;
    const auto replacement = replacements_.find(number);
    // The held '+' stood directly before this item: any blanks of the gap
    // the plan resized come after it.
    if (plus_held && (replacement == replacements_.end() || !reach_of(reaches_, number).plus)) out_.write("+");
    close_gap();
    items_ = number;
    in_item_ = true;
    if (replacement == replacements_.end()) return;
    reach_ = reach_of(reaches_, items_);
    if (reach_.plus != plus_held) fits_ = false;
    out_.write(encode_text(encoding_, replacement->second));
    replacing_ = true;
  }

  void end_item() {
    in_item_ = false;
    if (replacing_ && reach_.exponent_gap > 0 && !in_exponent_) {
      exponent_gap_read_ = 0;  // the exponent goes with the number
      return;
    }
    replacing_ = in_exponent_ = false;
  }

  std::size_t step_in_exponent_gap(std::string_view piece, std::size_t pos) {
    if (item_bytes_.is_member(piece[pos])) {
      if (exponent_gap_read_ != reach_.exponent_gap) fits_ = false;
      exponent_gap_read_ = -1;
      in_item_ = in_exponent_ = true;
      ++items_;
      return pos;
    }
    if (exponent_gap_read_ >= reach_.exponent_gap || !fits_exponent_gap(piece[pos], exponent_gap_read_))
      fits_ = false;
    ++exponent_gap_read_;
    return pos + 1;
  }

  void release_plus() {
    if (held_plus_) out_.write("+");
    held_plus_ = false;
  }

  std::int64_t edited(std::int64_t as_read, std::int64_t GapBlanks::*end) const {
    const auto gap = gaps_.find(items_);
    return gap == gaps_.end() ? as_read : gap->second.*end;
  }

  void close_gap() {
    write_blanks(out_, edited(pending_, middle_ ? &GapBlanks::trail : &GapBlanks::lead));
    pending_ = 0;
    middle_ = false;
  }

  LineWriter& out_;
  const ItemReplacements& replacements_;
  const GapEdits& gaps_;
  const NumberReaches& reaches_;
  const ItemBytes& item_bytes_;
  const TextEncoding& encoding_;
  const std::int64_t last_item_;
  const std::int64_t last_gap_;
  std::int64_t items_ = 0;
  bool in_item_ = false;
  bool replacing_ = false;
  NumberReach reach_;            // of the item being replaced
  bool held_plus_ = false;
  int exponent_gap_read_ = -1;   // in an exponent's gap: its bytes read so far
  bool in_exponent_ = false;     // the item being left out is an exponent
  bool fits_ = true;             // the line is as the plan found it
  bool middle_ = false;       // the gap has had something other than blanks
  std::int64_t pending_ = 0;  // blanks read and not yet written
};

}  // namespace

KeptColumnsCopy copy_line_keeping_columns(LineReader& in, LineWriter& out, std::int64_t item,
                                          std::u16string_view text, const ItemBytes& item_bytes,
                                          const TextEncoding& encoding) {
  return OneItemCopy(out, item, text, item_bytes, encoding).run(in);
}

bool copy_laid_out_line(LineReader& in, LineWriter& out, const ItemReplacements& replacements,
                        const GapEdits& gaps, const ItemBytes& item_bytes,
                        const TextEncoding& encoding, const NumberReaches& reaches) {
  return LaidOutCopy(out, replacements, gaps, item_bytes, encoding, reaches).run(in);
}

}  // namespace kelvane
