# bash completion for emojicat: its options, and file names. Works with or
# without the bash-completion package, and whatever the user's IFS, nounset
# or glob settings.

_emojicat() {
    local word=${COMP_WORDS[COMP_CWORD]}
    local -i i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && break
    done
    # mapfile, not COMPREPLY=($(...)): the words must be neither split with
    # the user's IFS nor taken for patterns, as "x[1]" would be beside "x1".
    if [[ $word == -* ]] && ((i == COMP_CWORD)); then
        mapfile -t COMPREPLY < <(IFS=' ' compgen -W '-r -h --help --version --' -- "$word")
        return 0
    fi
    if declare -F _filedir >/dev/null; then
        local cur=$word
        _filedir
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$word")
        compopt -o filenames 2>/dev/null
    fi
    return 0
}

complete -F _emojicat emojicat
