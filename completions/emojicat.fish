# fish completion for emojicat: its options, and file names. emojicat takes
# no combined short options (-rh), so -r and -h are given as options of
# their own, which fish never offers combined.

complete -c emojicat -o r -d 'Turn emoji into codes'
complete -c emojicat -o h -l help -d 'Show the usage and exit'
complete -c emojicat -l version -d 'Show the version and exit'
