/*
 * Reads the system time and returns today's local date, converting tm's offset year and zero-based
 * month to calendar values.
 */
#include "core/shell/clock.h"

#include <ctime>

namespace qm {

TLocalDate TSystemClock::Today() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return TLocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace qm
