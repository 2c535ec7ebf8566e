// Checks that a call throws one error type and that its message names what
// was wrong: the file, the line, the table...
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace kelvane::testing {

// Fails the test when `call` returns normally or a message lacks one of
// `named`; an error of another type escapes, and gtest reports it.
template <typename Error, typename Call>
void expect_throws_naming(Call&& call, std::initializer_list<std::string_view> named) {
  try {
    call();
    ADD_FAILURE() << "no error thrown";
  } catch (const Error& error) {
    const std::string message = error.what();
    for (std::string_view text : named) {
      EXPECT_NE(message.find(text), std::string::npos) << "\"" << message << "\" does not name \"" << text << "\"";
    }
  }
}

}  // namespace kelvane::testing
