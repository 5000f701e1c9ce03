# fish completion for emojifind: its options, the languages that CLDR has
# annotations for, and the skin tones.

function __emojifind_languages
    set -l dir /usr/share/unicode/cldr/common
    test -n "$EMOJI_CLDR_DIR"; and set dir $EMOJI_CLDR_DIR
    for file in $dir/annotations/*.xml
        set -l language (string replace -r '\.xml$' '' (basename $file))
        test $language = root; or echo $language
    end
end

complete -c emojifind -f
complete -c emojifind -s n -x -d 'Write at most N lines'
complete -c emojifind -s l -x -a '(__emojifind_languages)' -d 'Search in this language'
complete -c emojifind -s t -x -a 'light medium-light medium medium-dark dark 1 2 3 4 5' -d 'Skin tone'
complete -c emojifind -l record -x -d 'Record an emoji as picked'
complete -c emojifind -s h -l help -d 'Show the usage and exit'
complete -c emojifind -l version -d 'Show the version and exit'
