// TClock: the local date of the system clock, behind an interface so that
// the devotional and proverb look-ups can be tested on fixed dates.
#pragma once

namespace qm {

struct TLocalDate {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  bool operator==(const TLocalDate&) const = default;
};

class TClock {
 public:
  virtual ~TClock() = default;
  virtual TLocalDate Today() const = 0;
};

// The machine's local date.
class TSystemClock : public TClock {
 public:
  TLocalDate Today() const override;
};

// Always the date it was given.
class TFixedClock : public TClock {
 public:
  explicit TFixedClock(TLocalDate date) : date_(date) {}
  TLocalDate Today() const override { return date_; }
  void set_date(TLocalDate date) { date_ = date; }

 private:
  TLocalDate date_;
};

}  // namespace qm
