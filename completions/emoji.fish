# fish completion for emoji: short-code names, bare or between colons, each
# shown with its emoji, and the two options.

# One call: the listing gives every code with its emoji, ":name: value".
# Each becomes "name<TAB>value", or ":name:<TAB>value" for a word that
# starts with a colon. Codes for GitHub's own images have no text and show
# a word instead.
function __emoji_codes
    # fish reports an unknown command on the terminal, whatever 2> says.
    command -q emoji; or return
    set -l form '$2\t$3'
    string match -q -- ':*' (commandline -ct); and set form '$1\t$3'
    command emoji 2>/dev/null | string replace -rf -- '^(:([^: ]+):) (.*)$' $form |
        string replace -r -- '\t$' '\timage'
end

complete -c emoji -f -a '(__emoji_codes)'
complete -c emoji -o a -d 'Search by substring when the exact code misses'
complete -c emoji -o completion-list -d 'Print every name for shell completion'
