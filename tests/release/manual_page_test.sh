#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The manual page holds the version, the conventions, and a section for every subcommand
# the help lists, with that subcommand's options.
# Usage: manual_page_test.sh LEAFKIT MANUAL_PAGE_GZ COMPLETION_SCRIPT
# (the completion script reads the subcommands from the help)
set -euo pipefail
leafkit=$1
page=$(gzip -dc "$2")
# shellcheck source=/dev/null
source "$3"

failures=0
expect_in_page() {
    # roff writes a hyphen as \-
    local text=${1//-/\\-}
    if ! grep -qF -- "$text" <<<"$page"; then
        echo "the manual page lacks '$1'" >&2
        failures=$((failures + 1))
    fi
}

expect_in_page "$("$leafkit" --version)"
expect_in_page ".SH SYNOPSIS"
expect_in_page ".SH EXAMPLES"
expect_in_page ".SH SUBCOMMANDS"
expect_in_page "Usage: leafkit leaves [OPTIONS] IMAGE..."
expect_in_page "--px-size"
expect_in_page "Conventions shared by every subcommand"
expect_in_page "Outputs are written atomically"
while read -r subcommand; do
    expect_in_page ".SS $subcommand"
done < <(_leafkit_help_entries "Subcommands:" "$leafkit")

exit $((failures > 0))
