#pragma once

// How much room a load's JSON answer is given up front, so that it is not
// copied and faulted in again each time it outgrows itself.

#include <cstddef>

namespace quillmar::store {

// Never reserved at once: one large first record must not ask for its size
// times every row. Past this the answer grows as strings do.
inline constexpr std::size_t kMostReservedAnswer = std::size_t{64} << 20;

// Room for the records after the first, guessed from the first record's
// length: records differ in length, so a quarter more than it each.
inline std::size_t reserve_after_first(std::size_t first_length, std::size_t rows_after) {
  const std::size_t each = first_length + first_length / 4 + 1;
  return rows_after > kMostReservedAnswer / each ? kMostReservedAnswer : rows_after * each;
}

}  // namespace quillmar::store
