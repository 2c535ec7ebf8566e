// The one pass over a file's lines that resolves its keyed rows.
#include "key_scan.h"

namespace kelvane {

struct KeyScan::State {
  std::vector<KeyedAddress> addresses;
};

KeyScan::KeyScan(std::vector<KeyedAddress> addresses) : state_(std::make_unique<State>()) {
  state_->addresses = std::move(addresses);
}

KeyScan::~KeyScan() = default;

void KeyScan::take_line(std::string_view /*line*/) {}

std::vector<KeyedResult> KeyScan::finish() {
  std::vector<KeyedResult> results;
  for (const KeyedAddress& address : state_->addresses)
    results.emplace_back(KeyedProblem{"no key \"" + address.key + "\""});
  return results;
}

}  // namespace kelvane
