# emoji on fish's command line: a :name: becomes its emoji when Space or
# Enter follows (fish 3.6 or later), Alt-: turns the :name: just before the
# cursor into its emoji (also on older fish), Alt-; picks an emoji with fzf.
# Enable it in ~/.config/fish/config.fish with:
#   source /usr/share/emoji/emoji.fish

# The emoji of a code in colon form, which is never taken for an option;
# fails for a word that is no code or a code without text.
function __emoji_of --argument-names code
    # fish reports an unknown command on the terminal, whatever 2> says.
    command -q emoji; or return
    set -l emoji (command emoji $code 2>/dev/null); and test -n "$emoji"; and printf '%s\n' $emoji
end

# Replaces the COUNT characters before the cursor with TEXT and leaves the
# cursor after TEXT.
function __emoji_replace --argument-names count text
    set -l point (commandline -C)
    set -l buffer (commandline | string collect)
    set -l left (string sub -l (math $point - $count) -- "$buffer" | string collect)$text
    set -l right (string sub -s (math $point + 1) -- "$buffer" | string collect)
    commandline -r -- "$left$right"
    commandline -C (string length -- "$left")
end

function __emoji_expand
    set -l code (commandline -c | string collect | string match -r -- ':[a-z0-9_+-]+:$'); or return
    set -l emoji (__emoji_of $code); or return
    __emoji_replace (string length -- $code) $emoji
end

function __emoji_pick
    command -q emoji; or return
    if not command -q fzf
        printf '\n%s\n' 'emoji: the picker needs fzf, which is not installed' >&2
        commandline -f repaint
        return
    end
    # The listing's lines are ":name: emoji" after a header line. The last
    # line of fzf's output is the choice, whatever FZF_DEFAULT_OPTS adds.
    set -l row (command emoji 2>/dev/null |
        fzf --delimiter=' ' --nth=1 --header-lines=1 --prompt='emoji> ')
    commandline -f repaint
    set -l emoji (string match -r -- '^:[^ ]*: (.+)$' $row[-1])[2]
    and commandline -i -- $emoji
end

abbr --add __emoji_code --position anywhere --regex ':[a-z0-9_+-]+:' --function __emoji_of 2>/dev/null

for mode in default insert
    bind -M $mode \e: __emoji_expand
    bind -M $mode \e\; __emoji_pick
end
