// Access's stored forms of dates, singles and currency, as the values the
// SQL side holds.
#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// A Date/Time is days since 1899-12-30, the fraction being the time of day;
// below zero the whole days count back while the fraction still counts
// forward. Gives "YYYY-MM-DD HH:MM:SS"; a value outside years 100-9999
// comes back as its number.
std::string access_date_text(double days);

// The double whose shortest text is that of the single (0.1f -> 0.1).
double access_single_value(float value);

// Currency is stored as an integer count of ten-thousandths.
double access_money_value(std::int64_t ten_thousandths);

}  // namespace kelvane
