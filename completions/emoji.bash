# bash completion for emoji: short-code names, bare or between colons, and
# the two options. Works with or without the bash-completion package.

_emoji() {
    # The word as typed, from its start to the cursor. COMP_WORDS is no help
    # here: with ":" in COMP_WORDBREAKS it splits ":smi" into ":" and "smi".
    local line=${COMP_LINE:0:COMP_POINT}
    local word=${line##*[[:space:]]}

    local -a candidates=()
    local name names
    names=$(command emoji -completion-list 2>/dev/null)
    if [[ $word == :* ]]; then
        for name in $names; do
            [[ :$name: == "$word"* ]] && candidates+=(":$name:")
        done
    else
        for name in -a -completion-list $names; do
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
