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
expect() {
    local expected=$1
    shift
    local got
    got=$(offered "$@")
    if [[ $got != "$expected" ]]; then
        echo "leafkit $*<TAB>: offered '$got', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

#      expected words                          command line
expect "leafpath leaves"                       le
expect "--help --version"                      --
expect "--px-size"                             leaves --p
expect "--help --out --px-size --jobs"         leaves --
expect "--help --max-area --unframed"          fill-holes --
expect ""                                      leaves plant.png
expect "--out"                                 leaves plant.png --o

# Every subcommand the help lists is offered on an empty word.
listed=$(_leafkit_help_entries "Subcommands:" "$leafkit" | xargs)
expect "$listed" ""
[[ -n $listed ]] || { echo "leafkit --help lists no subcommands" >&2; failures=$((failures + 1)); }

exit $((failures > 0))
