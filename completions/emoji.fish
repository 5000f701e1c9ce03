# fish completion for emoji: short-code names, bare or between colons, and
# the two options.

function __emoji_names
    set -l names (string split -n ' ' -- (command emoji -completion-list 2>/dev/null))
    if string match -q -- ':*' (commandline -ct)
        printf ':%s:\n' $names
    else
        printf '%s\n' $names
    end
end

complete -c emoji -f -a '(__emoji_names)'
complete -c emoji -o a -d 'Search by substring when the exact code misses'
complete -c emoji -o completion-list -d 'Print every name for shell completion'
