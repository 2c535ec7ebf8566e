// Decoding Access dates, singles and currency.
#include "access_values.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "row_set.h"

namespace kelvane {
namespace {

constexpr double kSecondsPerDay = 86400.0;
// 1899-12-30 counted from 1970-01-01.
constexpr int kEpochOffsetDays = -25569;
// Days from 1899-12-30 to 0100-01-01 and to 9999-12-31.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958465.0;

}  // namespace

std::string access_date_text(double days) {
  // The lower limit lies a whole day further out because the fraction counts forward: -657434.75
  // is still 0100-01-01, at 18:00. NaN and infinities are turned away before the integer cast.
  if (!std::isfinite(days) || days <= kFirstDay - 1.0 || days >= kLastDay + 1.0) {
    return value_text(Value(days));
  }
  // Truncated toward zero, not floored: -1.25 gives day -1 and a fraction of 0.25, which is 21600
  // seconds, or 06:00 on 1899-12-29.
  const double whole_days = std::trunc(days);
  long long day = static_cast<long long>(whole_days);
  long long seconds = std::llround(std::fabs(days - whole_days) * kSecondsPerDay);
  if (seconds >= static_cast<long long>(kSecondsPerDay)) {
    // Rounded up to the next midnight, which lies forward in time either way.
    seconds = 0;
    // 45292.999999999 rounds to 86400 seconds, so it becomes day 45293 at 00:00:00.
    day += 1;
  }
  using namespace std::chrono;
  const year_month_day date{sys_days{std::chrono::days{day + kEpochOffsetDays}}};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

// Widening 0.1f directly would give about 0.10000000149. to_chars writes the shortest text that
// reads back as the same float, "0.1", and parsing that as a double gives 0.1.
double access_single_value(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double widened = value;
  std::from_chars(text, written.ptr, widened);
  return widened;
}

double access_money_value(std::int64_t ten_thousandths) {
  return static_cast<double>(ten_thousandths) / 10000.0;
}

}  // namespace kelvane
