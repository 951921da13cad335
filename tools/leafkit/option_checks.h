/* SPDX-License-Identifier: BSD-3-Clause */
// Checks of option values whose refusal is one short line saying what the value must
// be: "--jobs: must be a whole number, 1 or more (got 0)".
#pragma once

#include <CLI/CLI.hpp>

namespace leafkit {

// A whole number from 1 up that fits an int.
CLI::Validator wholeNumberFromOne();

// A number above 0 that is finite (not nan, not inf).
CLI::Validator finiteAboveZero();

// Parse errors as one line on stderr, "leafkit: <what>", for every subcommand the app
// gets after this call.
void reportParseErrorsOnOneLine(CLI::App& app);

}  // namespace leafkit
