# emoji on zsh's command line: Alt-: (widget emoji-expand) turns the :name:
# just before the cursor into its emoji, Alt-; (widget emoji-pick) picks an
# emoji with fzf and inserts it.
# Enable it in ~/.zshrc with: source /usr/share/emoji/emoji.zsh

emoji-expand() {
    emulate -L zsh
    setopt extendedglob
    local code=${(M)LBUFFER%:[a-z0-9_+-]##:} emoji
    # The colon form is never taken for an option, whatever the name. A
    # word that is no code is left as it is, with a beep.
    [[ -n $code ]] && emoji=$(command emoji $code 2>/dev/null) && [[ -n $emoji ]] || return 1
    LBUFFER=${LBUFFER%$code}$emoji
}

emoji-pick() {
    emulate -L zsh
    if (( ! $+commands[fzf] )); then
        zle -M 'emoji: the picker needs fzf, which is not installed'
        return 1
    fi
    local row
    # The listing's lines are ":name: emoji" after a header line. The last
    # line of fzf's output is the choice, whatever FZF_DEFAULT_OPTS adds.
    row=$(command emoji 2>/dev/null |
        fzf --delimiter=' ' --nth=1 --header-lines=1 --prompt='emoji> ')
    zle reset-prompt
    row=${row##*$'\n'}
    [[ $row == :*:\ ?* ]] && LBUFFER+=${row#* }
    return 0
}

zle -N emoji-expand
zle -N emoji-pick
bindkey -M emacs '^[:' emoji-expand
bindkey -M emacs '^[;' emoji-pick
bindkey -M viins '^[:' emoji-expand
bindkey -M viins '^[;' emoji-pick
