# bash completion for emoji: short-code names, bare or between colons, and
# the two options. Works with or without the bash-completion package, and
# whatever the user's IFS, nounset or glob settings.

_emoji() {
    # Nothing at all without emoji on PATH: running it anyway would call the
    # shell's command-not-found handler on every Tab.
    type -P emoji >/dev/null || return 0

    # The word as typed, from its start to the cursor. COMP_WORDS is no help
    # here: with ":" in COMP_WORDBREAKS it splits ":smi" into ":" and "smi".
    local line=${COMP_LINE:0:COMP_POINT}
    local word=${line##*[[:space:]]}

    local -a candidates=() names=()
    local name
    # The list is one line of names separated by spaces.
    IFS=" " read -r -a names < <(command emoji -completion-list 2>/dev/null) || true
    if [[ $word == :* ]]; then
        for name in "${names[@]}"; do
            [[ :$name: == "$word"* ]] && candidates+=(":$name:")
        done
    else
        for name in -a -completion-list "${names[@]}"; do
            [[ $name == "$word"* ]] && candidates+=("$name")
        done
    fi

    # Readline replaces only the part of the word after its last break
    # character, so the candidates must not repeat what stands before it.
    local kept=$word
    local -i i
    for ((i = ${#word} - 1; i >= 0; i--)); do
        if [[ $COMP_WORDBREAKS == *"${word:i:1}"* ]]; then
            kept=${word:i+1}
            break
        fi
    done
    local before=${word:0:${#word}-${#kept}}
    COMPREPLY=("${candidates[@]#"$before"}")
}

complete -F _emoji emoji
