/* SPDX-License-Identifier: BSD-3-Clause */
// Subcommands add themselves to the command line from their own source file; main
// attaches every registered one.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace leafkit {

struct Subcommand {
    std::string name;
    std::string library;                    // the library it reaches ("" for none)
    std::function<void(CLI::App&)> attach;  // adds the subcommand, its options and its action
};

// Every registered subcommand, sorted by name.
const std::vector<Subcommand>& registeredSubcommands();

// Defined at namespace scope in a subcommand's source:
//   const RegisterSubcommand kSynth{{"synth", "", attachSynth}};
struct RegisterSubcommand {
    explicit RegisterSubcommand(Subcommand subcommand);
};

// Exit status of a run that failed for a reason it has already printed.
constexpr int kExitFailure = 1;

}  // namespace leafkit
