#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The bash completion offers the subcommands and options of the leafkit it completes for.
# Usage: completion_test.sh LEAFKIT COMPLETION_SCRIPT
set -euo pipefail
leafkit=$1
# shellcheck source=/dev/null
source "$2"

# The words offered for a command line whose last word is being completed.
offered() {
    COMP_WORDS=("$leafkit" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _leafkit
    echo "${COMPREPLY[*]}"
}

failures=0
# The words offered for the command line must include the expected ones, and each
# must continue the word being completed. Options the command line gains later
# leave the cases true.
expect() {
    local expected=$1
    shift
    local current=${*: -1} got word
    got=$(offered "$@")
    for word in $expected; do
        if [[ " $got " != *" $word "* ]]; then
            echo "leafkit $*<TAB>: '$word' not among '$got'" >&2
            failures=$((failures + 1))
        fi
    done
    for word in $got; do
        if [[ $word != "$current"* ]]; then
            echo "leafkit $*<TAB>: offered '$word', which does not continue '$current'" >&2
            failures=$((failures + 1))
        fi
    done
}

# Nothing but file names (left to bash) after a subcommand's positional argument.
expect_nothing() {
    local got
    got=$(offered "$@")
    if [[ -n $got ]]; then
        echo "leafkit $*<TAB>: offered '$got', expected nothing" >&2
        failures=$((failures + 1))
    fi
}

#      expected words                          command line
expect "leafpath leaves"                       le
expect "--help --version"                      --
expect "--px-size"                             leaves --p
expect "--help --out --px-size --jobs"         leaves --
expect "--help --max-area --unframed"          fill-holes --
expect "--out"                                 leaves plant.png --o
expect_nothing                                 leaves plant.png

# Every subcommand the help lists is offered on an empty word.
listed=$(_leafkit_help_entries "Subcommands:" "$leafkit" | xargs)
[[ $(offered "") == "$listed" ]] || { echo "leafkit <TAB>: offered '$(offered "")', expected '$listed'" >&2; failures=$((failures + 1)); }
[[ -n $listed ]] || { echo "leafkit --help lists no subcommands" >&2; failures=$((failures + 1)); }

exit $((failures > 0))
