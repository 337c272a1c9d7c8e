#pragma once

// Errors are values in Quorvalen: every fallible operation returns std::expected with a small error type.
#include <expected>

using std::expected;
using std::unexpected;
