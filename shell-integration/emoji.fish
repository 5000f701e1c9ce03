# emoji on fish's command line: a :code: becomes its emoji when Space or
# Enter follows (fish 3.6 or later), Alt-: turns the :code: just before the
# cursor into its emoji (also on older fish), Alt-; finds an emoji by what it
# means (emojifind, in fzf) and inserts it. Both keys work in the default
# and the vi insert mode.
# Enable it in ~/.config/fish/config.fish with (a line that does nothing
# once it is gone):
#   test -r /usr/share/emoji/emoji.fish; and source /usr/share/emoji/emoji.fish

# The emoji of a :code:, as emojicat converts it; fails for a word that is
# no code or a code without text.
function __emoji_of --argument-names code
    # fish reports an unknown command on the terminal, whatever 2> says.
    command -q emojicat; or return
    set -l emoji (printf '%s' $code | command emojicat 2>/dev/null | string collect)
    test -n "$emoji"; and test "$emoji" != "$code"; or return
    __emoji_toned $emoji
end

# EMOJI with the skin tone of EMOJI_SKIN_TONE, as emojifind writes it; EMOJI
# itself with no tone set, without emojifind, or for an emoji that takes no
# tone. emojifind lists an emoji given as the word first; anything else than
# that emoji with tones added is not taken.
function __emoji_toned --argument-names emoji
    if test -n "$EMOJI_SKIN_TONE"; and command -q emojifind
        set -l toned (command emojifind -n 1 -- $emoji 2>/dev/null | string split -f 1 \t)
        if test -n "$toned"; and test (__emoji_untoned $toned) = (__emoji_untoned $emoji)
            printf '%s\n' $toned
            return
        end
    end
    printf '%s\n' $emoji
end

# TEXT without skin tone modifiers (U+1F3FB to U+1F3FF) and U+FE0F, which a
# tone replaces.
function __emoji_untoned --argument-names text
    string replace -a -- \UFE0F '' $text | string replace -a -- \U1F3FB '' |
        string replace -a -- \U1F3FC '' | string replace -a -- \U1F3FD '' |
        string replace -a -- \U1F3FE '' | string replace -a -- \U1F3FF ''
end

# Replaces the COUNT characters before the cursor with TEXT and leaves the
# cursor after TEXT. A command substitution drops the line feeds that end
# what it reads: those that end the text before the code (a code at the
# start of a line after the first) or the buffer are put back.
function __emoji_replace --argument-names count text
    set -l point (commandline -C)
    set -l start (math $point - $count)
    # commandline adds a line feed of its own.
    set -l buffer (commandline | string collect -N)
    set -l after (math (string length -- "$buffer") - 1 - $point)
    set -l left (string sub -l $start -- "$buffer" | string collect)
    while test (string length -- "$left") -lt $start
        set left "$left"\n
    end
    set -l right (string sub -s (math $point + 1) -l $after -- "$buffer" | string collect)
    while test (string length -- "$right") -lt $after
        set right "$right"\n
    end
    commandline -r -- "$left$text$right"
    commandline -C (string length -- "$left$text")
end

function __emoji_expand
    set -l code (commandline -c | string collect | string match -r -- ':[a-z0-9_+-]+:$'); or return
    set -l emoji (__emoji_of $code); or return
    __emoji_replace (string length -- $code) $emoji
end

function __emoji_pick
    set -l missing
    command -q fzf; or set -a missing fzf
    command -q emojifind; or set -a missing emojifind
    if set -q missing[1]
        set -l which 'is'
        set -q missing[2]; and set which 'are'
        printf '\n%s\n' "emoji: the picker needs "(string join ' and ' $missing)", which $which not installed" >&2
        commandline -f repaint
        return
    end
    # A fault that emojifind reports itself, such as a skin tone it does not
    # know, would leave fzf's list empty without a word: it is shown instead.
    set -l fault (command emojifind -n 1 -- smile 2>&1 >/dev/null)
    if test $status -eq 2
        printf '\n%s\n' $fault >&2
        commandline -f repaint
        return
    end
    # fzf over emojifind's lines, "EMOJI<TAB>:code:<TAB>name": with no query
    # in Unicode's order (recent picks first), then emojifind's ranking of
    # what is typed, reloaded on each change; fzf only shows and selects.
    # fzf runs the reload with $SHELL, fish itself here: give it sh. The
    # words of the query are emojifind's words.
    set -l rows (command emojifind 2>/dev/null |
        SHELL=/bin/sh fzf --disabled --no-multi --delimiter='\t' --prompt='emoji> ' \
            --bind 'change:reload:set -f; emojifind -- $(printf %s {q}) 2>/dev/null || true')
    commandline -f repaint
    # The last line is the choice, whatever FZF_DEFAULT_OPTS adds before it.
    set -q rows[1]; or return
    set -l emoji (string match -r -- '^([^\t]+)\t:[^\t]*:\t' $rows[-1])[2]
    or return
    commandline -i -- $emoji
    command emojifind --record $emoji >/dev/null 2>&1
end

abbr --add __emoji_code --position anywhere --regex ':[a-z0-9_+-]+:' --function __emoji_of 2>/dev/null

for mode in default insert
    bind -M $mode \e: __emoji_expand
    bind -M $mode \e\; __emoji_pick
end
