// Following --keep-columns over a line without holding it. A blank run
// beside an item may reach across gaps and across new texts of blanks alone,
// but never past an item as read that no row replaced, so the gaps beside
// the replaced items are all it needs. Blanks are all alike, so taking them
// from the nearest place first gives the same bytes as any other order.
#include "column_plan.h"

#include <algorithm>

namespace kelvane {

namespace {

// A text of blanks alone, the empty one included, counts in full. The callers compare the result
// with the text's size to learn whether the run reaches past the text. For example, u"1  " gives 3
// - 0 - 1 = 2.
std::int64_t trailing_blanks(std::u16string_view text) {
  const std::size_t last = text.find_last_not_of(u' ');
  return static_cast<std::int64_t>(last == std::u16string_view::npos ? text.size()
                                                                     : text.size() - last - 1);
}

std::int64_t leading_blanks(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(u' ');
  return static_cast<std::int64_t>(first == std::u16string_view::npos ? text.size() : first);
}

// Takes up to `count` blanks off the end (or the start) of `text`; returns
// how many are still to take.
std::int64_t take_end(std::u16string& text, std::int64_t count, bool from_start) {
  // Bounded by the run itself, so a character other than a blank is never removed. What is left
  // over goes back to the caller to take further away.
  const std::int64_t taken =
      std::min(count, from_start ? leading_blanks(text) : trailing_blanks(text));
  if (from_start) {
    text.erase(0, static_cast<std::size_t>(taken));
  } else {
    text.resize(text.size() - static_cast<std::size_t>(taken));
  }
  return count - taken;
}

}  // namespace

// Two copies of the gaps: gaps_ shrinks as rows take blanks, as_read_ stays untouched for edits()
// to compare with. widths_ also stays as read.
ColumnLine::ColumnLine(const LineLayout& layout)
    : gaps_(layout.gaps), as_read_(layout.gaps), widths_(layout.widths) {}

// Walks left from `gap`, adding up blanks until something stops the run. Item n lies between gap n
// - 1 and gap n, so state.find(gap) looks up the item just left of this gap.
ColumnLine::Side ColumnLine::blanks_before(const LineState& state, std::int64_t gap) const {
  Side side;
  for (;; --gap) {
    const GapFacts& facts = gaps_.at(gap);
    side.blanks += facts.middle ? facts.blanks.trail : facts.blanks.lead;
    // Set anew on each round, since what counts is the place where the run ends. With gap > 0 an
    // item stands to the left; if that turns out to be a new text of blanks alone, the next round
    // decides again.
    side.solid = facts.middle || gap > 0;
    if (facts.middle || gap == 0) return side;
    const auto replaced = state.find(gap);
    if (replaced == state.end()) return side;
    const std::int64_t blanks = trailing_blanks(replaced->second.text);
    side.blanks += blanks;
    if (blanks < static_cast<std::int64_t>(replaced->second.text.size())) return side;
  }
}

// The same walk to the right. The run meets each gap from its left end, so it is `lead` that
// counts even where the gap has a middle, and the neighbour is item gap + 1.
ColumnLine::Side ColumnLine::blanks_after(const LineState& state, std::int64_t gap) const {
  Side side;
  for (;; ++gap) {
    const GapFacts& facts = gaps_.at(gap);
    side.blanks += facts.blanks.lead;
    side.solid = facts.middle || !facts.last;
    if (facts.middle || facts.last) return side;
    const auto replaced = state.find(gap + 1);
    if (replaced == state.end()) return side;
    const std::int64_t blanks = leading_blanks(replaced->second.text);
    side.blanks += blanks;
    if (blanks < static_cast<std::int64_t>(replaced->second.text.size())) return side;
  }
}

// `count` must not exceed what blanks_before() found from the same gap: the loop retraces that
// walk and has no check of its own for a middle or the line's start. Asking for more would take
// blanks from beyond the run or make at() throw.
void ColumnLine::take_before(LineState& state, std::int64_t gap, std::int64_t count) {
  for (; count > 0; --gap) {
    GapFacts& facts = gaps_.at(gap);
    std::int64_t& blanks = facts.middle ? facts.blanks.trail : facts.blanks.lead;
    const std::int64_t taken = std::min(count, blanks);
    blanks -= taken;
    count -= taken;
    if (count > 0) count = take_end(state.at(gap).text, count, false);
  }
}

void ColumnLine::take_after(LineState& state, std::int64_t gap, std::int64_t count) {
  for (; count > 0; ++gap) {
    std::int64_t& blanks = gaps_.at(gap).blanks.lead;
    const std::int64_t taken = std::min(count, blanks);
    blanks -= taken;
    count -= taken;
    if (count > 0) count = take_end(state.at(gap + 1).text, count, true);
  }
}

// Measures the blank run on both sides, lets fit_columns() share it out, then takes the difference
// from the run or adds it to the new text. With "   1.000   2.500  10.000", item 2 and "12.755",
// the width is 5 and the run before is 3 blanks, so one blank goes from gap 1 and the written text
// is "12.755" alone.
ColumnLine::Placement ColumnLine::place(LineState& state, std::int64_t item, std::int64_t inner,
                                        std::u16string_view text, const charset& set) {
  std::u16string before;  // the rest of the item's new text on either side
  std::u16string after;
  ItemSurroundings around;
  if (inner == 0) {
    // `before` and `after` stay empty here, so the item's whole text is replaced below.
    around.width = widths_.at(item);
  } else {
    const std::u16string& current = state.at(item).text;
    const auto [begin, end] = item_bounds(current, inner, set);
    before = current.substr(0, begin);
    after = current.substr(end);
    around.width = static_cast<std::int64_t>(end - begin);
  }
  around.blanks_before = trailing_blanks(before);
  around.solid_before = around.blanks_before < static_cast<std::int64_t>(before.size());
  // Nothing but blanks lies between the item and the start of its own text, so the run goes on
  // into the gap to the left, and that side decides whether it ends at something solid.
  if (!around.solid_before) {
    const Side side = blanks_before(state, item - 1);
    around.blanks_before += side.blanks;
    around.solid_before = side.solid;
  }
  around.blanks_after = leading_blanks(after);
  around.solid_after = around.blanks_after < static_cast<std::int64_t>(after.size());
  if (!around.solid_after) {
    const Side side = blanks_after(state, item);
    around.blanks_after += side.blanks;
    around.solid_after = side.solid;
  }
  Placement placement;
  placement.fit = fit_columns(around, static_cast<std::int64_t>(text.size()));
  // Nothing has been changed up to this point, which is what leaves `state` and the gaps as they
  // were for a text that does not fit.
  if (!placement.fit.fits) return placement;

  // Positive: blanks to take away. Negative: columns the shorter text gives back, added as blanks
  // below.
  const std::int64_t take_from_before = around.blanks_before - placement.fit.blanks_before;
  if (take_from_before > 0) {
    // The item's own text gives first, being nearest; the rest comes from the gap and the new
    // texts beyond it.
    const std::int64_t rest = take_end(before, take_from_before, false);
    if (rest > 0) take_before(state, item - 1, rest);
  }
  const std::int64_t take_from_after = around.blanks_after - placement.fit.blanks_after;
  if (take_from_after > 0) {
    const std::int64_t rest = take_end(after, take_from_after, true);
    if (rest > 0) take_after(state, item, rest);
  }
  // Freed columns become part of the new text and not of the gap, so gap counts never grow here.
  // "1.4" in place of "1.25" is written as " 1.4".
  placement.written = std::u16string(std::max<std::int64_t>(0, -take_from_before), u' ');
  placement.written += text;
  placement.written.append(std::max<std::int64_t>(0, -take_from_after), u' ');
  Replacement& replacement = state[item];
  replacement.text = before + placement.written + after;
  // Counted again because a text may hold no item or several, and later rows number their items by
  // it.
  replacement.items = count_items(replacement.text, set);
  return placement;
}

ColumnLine::Placement ColumnLine::place_number(LineState& state, std::int64_t item, const NumberReach& reach,
                                               std::u16string_view text, const charset& set) {
  // The gap before the exponent belongs to the field, so blanks on the right are looked for after
  // the exponent. A '+', an item of 3, a gap of 1 and an exponent of 2 make a width of 1 + 3 + 1 +
  // 2 = 7.
  const std::int64_t last = reach.exponent_gap > 0 ? item + 1 : item;  // the number's last item
  ItemSurroundings around;
  around.width = widths_.at(item) + (reach.plus ? 1 : 0);
  if (last != item) around.width += reach.exponent_gap + widths_.at(last);
  if (reach.plus) {
    // With no blanks before and something solid there, fit_columns() can neither take nor add on
    // the left: growth and freed columns both fall to the blanks after the number.
    around.solid_before = true;
  } else {
    const Side side = blanks_before(state, item - 1);
    around.blanks_before = side.blanks;
    around.solid_before = side.solid;
  }
  const Side after = blanks_after(state, last);
  around.blanks_after = after.blanks;
  around.solid_after = after.solid;
  Placement placement;
  placement.fit = fit_columns(around, static_cast<std::int64_t>(text.size()));
  if (!placement.fit.fits) return placement;
  const std::int64_t take_from_before = around.blanks_before - placement.fit.blanks_before;
  if (take_from_before > 0) take_before(state, item - 1, take_from_before);
  const std::int64_t take_from_after = around.blanks_after - placement.fit.blanks_after;
  if (take_from_after > 0) take_after(state, last, take_from_after);
  placement.written = std::u16string(std::max<std::int64_t>(0, -take_from_before), u' ');
  placement.written += text;
  placement.written.append(std::max<std::int64_t>(0, -take_from_after), u' ');
  state[item] = {placement.written, count_items(placement.written, set)};
  // The empty entry marks the exponent as replaced. Without it the exponent would still count as
  // an item as read.
  if (last != item) state[last] = {};
  return placement;
}

GapEdits ColumnLine::edits() const {
  GapEdits edits;
  // Gaps left out are copied with the blanks they had. Both maps were built from the same layout,
  // so at() finds every gap.
  for (const auto& [gap, facts] : gaps_)
    if (!(facts.blanks == as_read_.at(gap).blanks)) edits[gap] = facts.blanks;
  return edits;
}

}  // namespace kelvane
