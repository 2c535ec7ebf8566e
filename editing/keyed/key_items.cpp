// Counting a keyed row's numbers on its line, and refusing the ones it may
// not change: a number glued to '*' is a repeat's count or value, and
// changing it would change several values, or the count.
#include "key_items.h"

#include <string>
#include <vector>

#include "printable_text.h"

namespace kelvane {

namespace {

std::string numbers_text(std::size_t count) {
  if (count == 0) return "no number";
  return std::to_string(count) + (count == 1 ? " number" : " numbers");
}

// Where the values after a key end: at the name before the next '=', or at
// the comment.
std::size_t values_end(const KeyLine& line, std::size_t values) {
  // Positions in equals() ascend, and the ones before `values`, such as the key's own "=", are
  // passed over. In "dt = 3 4 n = 5" the values of dt end at the n, so 5 is not among them.
  for (const std::size_t equals : line.equals()) {
    if (equals < values) continue;
    const std::size_t name = line.name_before(equals);
    // The name can begin before `values` when it overlaps the key; the range then comes out empty
    // instead of running backwards.
    return name < values ? values : name;
  }
  return line.comment();
}

bool glued_to_star(std::string_view text, const NumberSpan& number) {
  return (number.begin > 0 && text[number.begin - 1] == '*') || (number.end < text.size() && text[number.end] == '*');
}

// The repeat around a number glued to '*': "3*0.5".
std::string_view repeat_around(const KeyLine& line, const NumberSpan& number) {
  const std::string_view text = line.text();
  // Blanks, commas and hidden text bound the repeat: in "2, 3*0.5, 4" the scan from 0.5 goes left
  // to the 3 and stops at the comma after the 5.
  const auto in_repeat = [&](std::size_t pos) { return !is_blank(text[pos]) && text[pos] != ',' && !line.hidden(pos); };
  std::size_t begin = number.begin;
  std::size_t end = number.end;
  while (begin > 0 && in_repeat(begin - 1)) --begin;
  while (end < line.comment() && in_repeat(end)) ++end;
  return text.substr(begin, end - begin);
}

KeyedResult place_of(KeyLine& line, const ItemTarget& target, std::size_t index) {
  const NumberSpan& number = line.numbers()[index];
  if (glued_to_star(line.text(), number))
    return KeyedProblem{"item " + std::to_string(target.address.item) + " of key " + quoted(target.address.key) +
                        " on line " + std::to_string(target.line) + " is in the repeat " +
                        quoted(std::string(repeat_around(line, number))) +
                        ", which stands for several values: write them out one by one to change one"};
  // `index` runs over hidden numbers too, so adding 1 gives the item as counted over the whole
  // line from 1.
  return KeyedPlace{target.line, static_cast<long>(index) + 1, target.kind};
}

}  // namespace

// Collects indexes into numbers() in the order the row counts them, moving away from the key. With
// digits as items, "1 2 dt = 3 4" gives item 2 as the 4, the line's fourth item, and item -1 as
// the 2, its second.
KeyedResult item_on_key_line(KeyLine& line, const ItemTarget& target, const KeySpan& span) {
  const std::vector<NumberSpan>& numbers = line.numbers();
  const long item = target.address.item;
  std::vector<std::size_t> counted;
  if (item > 0) {
    const std::size_t end = values_end(line, span.values);
    for (std::size_t i = 0; i < numbers.size(); ++i)
      if (!numbers[i].hidden && numbers[i].begin >= span.values && numbers[i].begin < end) counted.push_back(i);
  } else {
    // The test comes before the decrement, so the unsigned index visits the last number down to 0
    // without wrapping.
    for (std::size_t i = numbers.size(); i-- > 0;)
      if (!numbers[i].hidden && numbers[i].begin < span.begin) counted.push_back(i);
  }
  const std::size_t wanted = static_cast<std::size_t>(item > 0 ? item : -item);
  if (wanted <= counted.size()) return place_of(line, target, counted[wanted - 1]);
  return KeyedProblem{"key " + quoted(target.address.key) + " on line " + std::to_string(target.line) + " has " +
                      numbers_text(counted.size()) + (item > 0 ? " after it" : " before it") + ", so no item " +
                      std::to_string(item)};
}

// `seen` rises only on visible numbers, so after a failed search it is their total, which the
// message reports. An item of zero or below matches nothing and ends there too.
KeyedResult item_below_key(KeyLine& line, const ItemTarget& target) {
  const std::vector<NumberSpan>& numbers = line.numbers();
  const auto wanted = static_cast<std::size_t>(target.address.item);
  std::size_t seen = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (!numbers[i].hidden && ++seen == wanted) return place_of(line, target, i);
  return KeyedProblem{"line " + std::to_string(target.line) + " (" + std::to_string(target.line - target.key_line) +
                      " below key " + quoted(target.address.key) + " on line " + std::to_string(target.key_line) +
                      ") has " + numbers_text(seen) + ", so no item " + std::to_string(target.address.item)};
}

}  // namespace kelvane
