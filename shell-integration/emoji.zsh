# emoji on zsh's command line: Alt-: (widget emoji-expand) turns the :code:
# just before the cursor into its emoji, Alt-; (widget emoji-pick) finds an
# emoji by what it means (emojifind, in fzf) and inserts it. Both keys work
# in the emacs and the vi insert keymaps.
# Enable it in ~/.zshrc with (a line that does nothing once it is gone):
#   [ -r /usr/share/emoji/emoji.zsh ] && source /usr/share/emoji/emoji.zsh

emoji-expand() {
    emulate -L zsh
    setopt extendedglob
    local code=${(M)LBUFFER%:[a-z0-9_+-]##:} emoji
    # A word that is no code (or one without text) is left as it is, with a
    # beep; so is every word without emojicat on PATH, where running it
    # would call the command-not-found handler. emojicat knows every code
    # that the text filter converts. whence -p searches PATH anew, where
    # $commands would miss a command installed since zsh filled its table
    # (fzf, after the picker has said that it is missing).
    [[ -n $code ]] && whence -p emojicat >/dev/null || return 1
    emoji=$(print -rn -- $code | command emojicat 2>/dev/null) || return 1
    [[ -n $emoji && $emoji != $code ]] || return 1
    LBUFFER=${LBUFFER%$code}$(emoji-toned $emoji)
}

# EMOJI with the skin tone of EMOJI_SKIN_TONE, as emojifind writes it; EMOJI
# itself with no tone set, without emojifind, or for an emoji that takes no
# tone. emojifind lists an emoji given as the word first; anything else than
# that emoji with tones added is not taken.
emoji-toned() {
    emulate -L zsh
    local toned
    if [[ -n ${EMOJI_SKIN_TONE-} ]] && whence -p emojifind >/dev/null &&
        toned=$(command emojifind -n 1 -- $1 2>/dev/null) && toned=${toned%%$'\t'*} &&
        [[ $(emoji-untoned $toned) == $(emoji-untoned $1) ]]; then
        print -rn -- $toned
    else
        print -rn -- $1
    fi
}

# TEXT without skin tone modifiers (U+1F3FB to U+1F3FF) and U+FE0F, which a
# tone replaces.
emoji-untoned() {
    emulate -L zsh
    local text=$1 mark
    for mark in $'\xef\xb8\x8f' $'\xf0\x9f\x8f\xbb' $'\xf0\x9f\x8f\xbc' $'\xf0\x9f\x8f\xbd' \
        $'\xf0\x9f\x8f\xbe' $'\xf0\x9f\x8f\xbf'; do
        text=${text//$mark/}
    done
    print -rn -- $text
}

emoji-pick() {
    emulate -L zsh
    local -a missing=()
    whence -p fzf >/dev/null || missing+=(fzf)
    whence -p emojifind >/dev/null || missing+=(emojifind)
    case $#missing in
        1) zle -M "emoji: the picker needs $missing[1], which is not installed"; return 1 ;;
        2) zle -M 'emoji: the picker needs fzf and emojifind, which are not installed'; return 1 ;;
    esac
    # A fault that emojifind reports itself, such as a skin tone it does not
    # know, would leave fzf's list empty without a word: it is shown instead.
    local fault
    fault=$(command emojifind -n 1 -- smile 2>&1 >/dev/null)
    if (( $? == 2 )); then
        zle -M "$fault"
        return 1
    fi
    # fzf over emojifind's lines, "EMOJI<TAB>:code:<TAB>name": with no query
    # in Unicode's order (recent picks first), then emojifind's ranking of
    # what is typed, reloaded on each change; fzf only shows and selects.
    # fzf runs the reload with $SHELL, which may be any shell: give it sh.
    # The words of the query are emojifind's words.
    local row
    row=$(command emojifind 2>/dev/null |
        SHELL=/bin/sh fzf --disabled --no-multi --delimiter='\t' --prompt='emoji> ' \
            --bind 'change:reload:set -f; emojifind -- $(printf %s {q}) 2>/dev/null || true')
    zle reset-prompt
    # The last line is the choice, whatever FZF_DEFAULT_OPTS adds before it.
    row=${row##*$'\n'}
    [[ $row == ?*$'\t':*:$'\t'* ]] || return 0
    LBUFFER+=${row%%$'\t'*}
    command emojifind --record ${row%%$'\t'*} >/dev/null 2>&1
    return 0
}

zle -N emoji-expand
zle -N emoji-pick
bindkey -M emacs '^[:' emoji-expand
bindkey -M emacs '^[;' emoji-pick
bindkey -M viins '^[:' emoji-expand
bindkey -M viins '^[;' emoji-pick
