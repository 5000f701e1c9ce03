# bash completion for emojifind: its options, the languages that CLDR has
# annotations for, and the skin tones. Works with or without the
# bash-completion package, and whatever the user's IFS, nounset or glob
# settings.

_emojifind() {
    COMPREPLY=()
    local word=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    local -i i
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == -- ]] && break
    done
    ((i < COMP_CWORD)) && return 0
    # Candidates are matched here rather than by compgen and COMPREPLY=($(...)),
    # and CLDR's files are listed by find rather than a glob: the user's IFS
    # and glob settings must change nothing.
    local -a words=()
    local candidate
    case $previous in
        -l)
            local dir=${EMOJI_CLDR_DIR:-/usr/share/unicode/cldr/common}/annotations
            while IFS= read -r candidate; do
                candidate=${candidate%.xml}
                [[ $candidate != root ]] && words+=("$candidate")
            done < <(find "$dir/" -maxdepth 1 -name '*.xml' -printf '%f\n' 2>/dev/null)
            ;;
        -t) words=(light medium-light medium medium-dark dark 1 2 3 4 5) ;;
        -n | --record) return 0 ;;
        *) [[ $word == -* ]] && words=(-n -l -t --record -h --help --version --) ;;
    esac
    for candidate in "${words[@]}"; do
        [[ $candidate == "$word"* ]] && COMPREPLY+=("$candidate")
    done
    return 0
}

complete -F _emojifind emojifind
