# bash completion for emojifind: its options, the languages that CLDR has
# annotations for, and the skin tones. Works with or without the
# bash-completion package.

_emojifind() {
    COMPREPLY=()
    local word=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    local -i i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && break
    done
    ((i < COMP_CWORD)) && return
    case $previous in
        -l)
            local dir=${EMOJI_CLDR_DIR:-/usr/share/unicode/cldr/common}/annotations
            local -a languages=("$dir"/*.xml)
            languages=("${languages[@]##*/}")
            languages=("${languages[@]%.xml}")
            [[ ${languages[0]} == '*' ]] && languages=()
            COMPREPLY=($(compgen -W "${languages[*]/root/}" -- "$word"))
            return
            ;;
        -t)
            COMPREPLY=($(compgen -W 'light medium-light medium medium-dark dark 1 2 3 4 5' -- "$word"))
            return
            ;;
        -n | --record) return ;;
    esac
    if [[ $word == -* ]]; then
        COMPREPLY=($(compgen -W '-n -l -t --record -h --help --version --' -- "$word"))
    fi
}

complete -F _emojifind emojifind
