# bash completion for emojicat: its options, and file names. Works with or
# without the bash-completion package.

_emojicat() {
    local word=${COMP_WORDS[COMP_CWORD]}
    local -i i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && break
    done
    if [[ $word == -* ]] && ((i == COMP_CWORD)); then
        COMPREPLY=($(compgen -W '-r -h --help --version --' -- "$word"))
        return
    fi
    if declare -F _filedir >/dev/null; then
        local cur=$word
        _filedir
    else
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$word"))
        compopt -o filenames 2>/dev/null
    fi
}

complete -F _emojicat emojicat
