# emoji on bash's command line: Alt-: turns the :name: just before the
# cursor into its emoji, Alt-; picks an emoji with fzf and inserts it.
# Enable it in ~/.bashrc with: source /usr/share/emoji/emoji.bash

[[ $- == *i* ]] || return 0

# Replaces the COUNT characters before the cursor with TEXT and leaves the
# cursor after TEXT.
__emoji_replace() {
    # READLINE_POINT counts characters since bash 5.0, bytes before it.
    ((BASH_VERSINFO[0] >= 5)) || local LC_ALL=C
    local left=${READLINE_LINE:0:READLINE_POINT-$1}$2
    READLINE_LINE=$left${READLINE_LINE:READLINE_POINT}
    READLINE_POINT=${#left}
}

__emoji_expand() {
    ((BASH_VERSINFO[0] >= 5)) || local LC_ALL=C
    local pattern=':[a-z0-9_+-]+:$' emoji
    [[ ${READLINE_LINE:0:READLINE_POINT} =~ $pattern ]] || return 0
    # The colon form is never taken for an option, whatever the name.
    emoji=$(command emoji "${BASH_REMATCH[0]}" 2>/dev/null) && [[ -n $emoji ]] || return 0
    __emoji_replace ${#BASH_REMATCH[0]} "$emoji"
}

__emoji_pick() {
    if ! command -v fzf >/dev/null 2>&1; then
        echo 'emoji: the picker needs fzf, which is not installed' >&2
        return 0
    fi
    local row
    # The listing's lines are ":name: emoji" after a header line. The last
    # line of fzf's output is the choice, whatever FZF_DEFAULT_OPTS adds.
    row=$(command emoji 2>/dev/null |
        fzf --delimiter=' ' --nth=1 --header-lines=1 --prompt='emoji> ')
    row=${row##*$'\n'}
    [[ $row == :*:\ ?* ]] && __emoji_replace 0 "${row#* }"
}

bind -m emacs -x '"\e:": __emoji_expand'
bind -m emacs -x '"\e;": __emoji_pick'
bind -m vi-insert -x '"\e:": __emoji_expand'
bind -m vi-insert -x '"\e;": __emoji_pick'
