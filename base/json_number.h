#pragma once

// The one writer of JSON numbers from doubles, shared by the event store and
// the art run so both write the same value the same way.

#include <string>

namespace quillmar {

// Appends a double in its shortest round-trip digits, always with a fraction
// or an exponent: 1.5, 100.0, 0.0001, 1e16, 1.5e-7. Non-finite values, which
// JSON cannot hold, are written as null.
void append_json_double(double value, std::string& out);

}  // namespace quillmar
