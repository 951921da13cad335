# SPDX-License-Identifier: BSD-3-Clause
# Bash completion for leafkit: its subcommands, and each subcommand's options. Both are
# read from the program's own --help, so they always match the build that is installed;
# every other word completes as a file name.

# The first word of each entry of one section ("Options:", "Subcommands:") of the help
# printed by the command given after the section name.
_leafkit_help_entries() {
    local section=$1
    shift
    "$@" --help 2>/dev/null | awk -v section="$section" '
        /^[^ ]/ { inside = ($0 == section); next }
        inside && /^  [^ ]/ { print $1 }' | tr ',' '\n'
}

_leafkit() {
    local current=${COMP_WORDS[COMP_CWORD]} program=${COMP_WORDS[0]} subcommand="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} != -* ]]; then
            subcommand=${COMP_WORDS[i]}
            break
        fi
    done

    local words
    if [[ $current == -* ]]; then
        words=$(_leafkit_help_entries "Options:" "$program" ${subcommand:+"$subcommand"})
    elif [[ -z $subcommand ]]; then
        words=$(_leafkit_help_entries "Subcommands:" "$program")
    else
        return 0
    fi
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$current")
}

complete -o default -F _leafkit leafkit
