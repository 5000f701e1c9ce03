# fish completion for emojicat: its options, and file names.

complete -c emojicat -s r -d 'Turn emoji into codes'
complete -c emojicat -s h -l help -d 'Show the usage and exit'
complete -c emojicat -l version -d 'Show the version and exit'
