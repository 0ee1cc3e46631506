#include "store/answer_size.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

namespace quillmar::store {
namespace {

TEST(ReserveAfterFirst, GuessesFromTheFirstRecordButNeverBeyondTheCap) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  const struct {
    std::size_t first_length;
    std::size_t rows_after;
    std::size_t reserved;
  } cases[] = {
      {400, 9'999, 9'999 * 501},  // an ordinary work: a quarter more than the first each
      {0, 10, 10},
      {400, 0, 0},
      // A large first record before many small ones used to ask for
      // 70,000 × 20 MiB, which failed the load and with it the store.
      {16 * kMiB, 70'000, kMostReservedAnswer},
      {kMiB, 52, kMostReservedAnswer},
      {kMiB, 51, 51 * (kMiB + kMiB / 4 + 1)},
      // Guesses that would overflow are capped, not wrapped.
      {kMost / 2, kMost, kMostReservedAnswer},
      {4, kMost, kMostReservedAnswer},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reserve_after_first(c.first_length, c.rows_after), c.reserved)
        << c.first_length << " × " << c.rows_after;
  }
}

}  // namespace
}  // namespace quillmar::store
