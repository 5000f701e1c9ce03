# emoji on bash's command line: Alt-: turns the :code: just before the
# cursor into its emoji, Alt-; finds an emoji by what it means (emojifind,
# in fzf) and inserts it. Both keys work in emacs and vi insert mode.
# Enable it in ~/.bashrc with (a line that does nothing once it is gone):
#   [ -r /usr/share/emoji/emoji.bash ] && source /usr/share/emoji/emoji.bash

# A shell that edits no lines (a script, bash -c, bash --noediting as
# Emacs's shell runs it) has nothing to bind, and bind would warn; return,
# never exit, and succeed, so that set -e scripts go on.
[[ $- == *i* ]] && [[ -o emacs || -o vi ]] || return 0

# Replaces the COUNT characters before the cursor with TEXT and leaves the
# cursor after TEXT.
__emoji_replace() {
    # READLINE_POINT counts characters since bash 5.0, bytes before it.
    ((BASH_VERSINFO[0] >= 5)) || local LC_ALL=C
    local left=${READLINE_LINE:0:READLINE_POINT-$1}$2
    READLINE_LINE=$left${READLINE_LINE:READLINE_POINT}
    READLINE_POINT=${#left}
}

# Runs COMMAND... with its standard output put in the variable NAME, less
# its final line feeds, and returns its status. Not by $(...) or <(...): run
# by a key on a line that goes on with a command (PS2), those corrupt the
# memory of bash 5.2's parser, and the shell crashes at a later command. The
# output goes through a file of this shell's own in the user's cache.
__emoji_capture() {
    local name=$1 dir file status text=""
    shift
    # Neither HOME nor XDG_CACHE_HOME set (or set to a relative path): no
    # place of the user's own, and none at the root (/.cache) either.
    if [[ ${XDG_CACHE_HOME:-} == /* ]]; then
        dir=$XDG_CACHE_HOME
    elif [[ ${HOME:-} == /* ]]; then
        dir=$HOME/.cache
    else
        return 1
    fi
    dir+=/emoji file=$dir/bash-$$
    [[ -d $dir ]] || command mkdir -p -m 700 -- "$dir" 2>/dev/null || return 1
    "$@" >"$file"
    status=$?
    IFS= read -r -d '' text <"$file"
    command rm -f -- "$file"
    while [[ $text == *$'\n' ]]; do text=${text%$'\n'}; done
    printf -v "$name" '%s' "$text"
    return "$status"
}

__emoji_expand() {
    ((BASH_VERSINFO[0] >= 5)) || local LC_ALL=C
    local pattern=':[a-z0-9_+-]+:$' code emoji
    [[ ${READLINE_LINE:0:READLINE_POINT} =~ $pattern ]] || return 0
    code=${BASH_REMATCH[0]}
    # Not on PATH: leave the line, without calling the command-not-found
    # handler.
    type -P emojicat >/dev/null || return 0
    # emojicat knows every code that the text filter converts; what it
    # leaves as it is, is no code (or one without text).
    __emoji_capture emoji command emojicat <<<"$code" 2>/dev/null || return 0
    [[ -n $emoji && $emoji != "$code" ]] || return 0
    __emoji_toned "$emoji"
    __emoji_replace "${#code}" "$__emoji_result"
}

# Sets __emoji_result to EMOJI with the skin tone of EMOJI_SKIN_TONE, as
# emojifind writes it; to EMOJI itself with no tone set, without emojifind,
# or for an emoji that takes no tone. emojifind lists an emoji given as the
# word first; anything else than that emoji with tones added is not taken.
__emoji_toned() {
    local toned bare
    __emoji_result=$1
    [[ -n ${EMOJI_SKIN_TONE-} ]] && type -P emojifind >/dev/null || return 0
    __emoji_capture toned command emojifind -n 1 -- "$1" 2>/dev/null || return 0
    toned=${toned%%$'\t'*}
    __emoji_untoned "$1"
    bare=$__emoji_result
    __emoji_untoned "$toned"
    if [[ $__emoji_result == "$bare" ]]; then __emoji_result=$toned; else __emoji_result=$1; fi
}

# Sets __emoji_result to TEXT without skin tone modifiers (U+1F3FB to
# U+1F3FF) and U+FE0F, which a tone replaces.
__emoji_untoned() {
    local text=$1 mark
    for mark in $'\xef\xb8\x8f' $'\xf0\x9f\x8f\xbb' $'\xf0\x9f\x8f\xbc' $'\xf0\x9f\x8f\xbd' \
        $'\xf0\x9f\x8f\xbe' $'\xf0\x9f\x8f\xbf'; do
        text=${text//"$mark"/}
    done
    __emoji_result=$text
}

__emoji_pick() {
    local -a missing=()
    type -P fzf >/dev/null || missing+=(fzf)
    type -P emojifind >/dev/null || missing+=(emojifind)
    case ${#missing[@]} in
        1) echo "emoji: the picker needs ${missing[0]}, which is not installed" >&2 ;;
        2) echo "emoji: the picker needs fzf and emojifind, which are not installed" >&2 ;;
    esac
    ((${#missing[@]} == 0)) || return 0
    # A fault that emojifind reports itself, such as a skin tone it does not
    # know, would leave fzf's list empty without a word: it is shown instead.
    local fault rows
    __emoji_capture fault __emoji_fault
    (($? != 2)) || {
        printf '%s\n' "$fault" >&2
        return 0
    }
    __emoji_capture rows __emoji_fzf
    __emoji_insert_pick "$rows"
}

# What emojifind says on standard error, on standard output.
__emoji_fault() {
    command emojifind -n 1 -- smile 2>&1 >/dev/null
}

# fzf over emojifind's lines, "EMOJI<TAB>:code:<TAB>name": with no query in
# Unicode's order (recent picks first), then emojifind's ranking of what is
# typed, reloaded on each change; fzf only shows and selects. fzf runs the
# reload with $SHELL, which may be any shell: give it sh. The words of the
# query are emojifind's words.
__emoji_fzf() {
    command emojifind 2>/dev/null |
        SHELL=/bin/sh fzf --disabled --no-multi --delimiter='\t' --prompt='emoji> ' \
            --bind 'change:reload:set -f; emojifind -- $(printf %s {q}) 2>/dev/null || true'
}

# Inserts the emoji of fzf's output ROWS and records the pick. The last
# line is the choice, whatever FZF_DEFAULT_OPTS adds before it.
__emoji_insert_pick() {
    local row=${1##*$'\n'}
    [[ $row == ?*$'\t':*:$'\t'* ]] || return 0
    __emoji_replace 0 "${row%%$'\t'*}"
    command emojifind --record "${row%%$'\t'*}" >/dev/null 2>&1
    return 0
}

bind -m emacs -x '"\e:": __emoji_expand'
bind -m emacs -x '"\e;": __emoji_pick'
bind -m vi-insert -x '"\e:": __emoji_expand'
bind -m vi-insert -x '"\e;": __emoji_pick'
