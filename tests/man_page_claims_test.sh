#!/usr/bin/env bash
# What the man page says the program does, checked against the program: the
# exit statuses, which argument counts, the options, the quoted and the
# described output, and every example, the script and completion ones run.
# Usage: man_page_claims_test.sh MAN_PAGE EMOJI
set -uo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
emoji=$2
require man

# One paragraph per line, so that a sentence is never split.
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$page" 2>/dev/null)
[[ -n $rendered ]] || fail "man -l rendered nothing"
export LC_ALL=C

# section NAME: the rendered lines of one section, without its heading.
section() {
    sed -n "/^$1\$/,/^[A-Z]/{/^[A-Z]/!p}" <<<"$rendered"
}

# sentence TEXT: the sentence of the page that contains TEXT (empty if none).
sentence() {
    sed 's/\.  /.\n/g' <<<"$rendered" | grep -F -- "$1" | head -n 1
}

# status ARGS...: the exit status of emoji with these arguments.
status() {
    "$emoji" "$@" >/dev/null 2>&1
    echo $?
}

# shows ARGS...: what emoji writes for these arguments, with a visible end.
shows() {
    "$emoji" "$@" 2>&1
    echo "<end>"
}

# EXIT STATUS: each listed status is the one the program ends with in the
# case that the entry describes, and no other status is listed.
exit_status=$(section 'EXIT STATUS')
entry_status() {
    grep -F -- "$1" <<<"$exit_status" | sed -n 's/^ *\([0-9][0-9]*\) .*/\1/p'
}
check "EXIT STATUS: statuses listed" "$(sed -n 's/^ *\([0-9][0-9]*\) .*/\1/p' <<<"$exit_status" | tr '\n' ' ')" "0 1 "
check "EXIT STATUS: a value was written" "$(entry_status 'A value was written')" "$(status smile)"
check "EXIT STATUS: the listing was shown" "$(entry_status 'the listing was shown')" "$(status)"
check "EXIT STATUS: nothing was found" "$(entry_status 'Nothing was found')" "$(status no_such_code)"
check "EXIT STATUS: nothing was found, with -a" "$(entry_status 'so did the search')" \
    "$(status -a no_such_code)"

# The listing's first line is the quoted text.
header=$(sentence 'The line "' | sed -n 's/.*The line "\([^"]*\)".*/\1/p')
check "listing's first line as quoted" "$("$emoji" | head -n 1)" "$header"

# The completion list: what separates the names, and no line feed.
list=$("$emoji" -completion-list; echo "<end>")
first_name=${list%%[^a-z0-9_+-]*}
separator=${list:${#first_name}:1}
case $separator in
    ' ') separator=space ;;
    $'\t') separator=tab ;;
    ,) separator=comma ;;
esac
check "the page says twice: each name followed by one $separator" \
    "$(grep -c -F -- "each followed by one $separator," <<<"$rendered")" 2
check "-completion-list: no line feed in the list" "$(grep -c . <<<"$list")" 1
check "-completion-list: the page says so" "$(grep -c -F 'with no line feed' <<<"$rendered")" 2

# -a :smi takes the first code in the listing that begins (or ends) with smi.
claim=$(sentence 'so -a ')
query=$(sed -n 's/.* so -a \([^ ]*\) takes the first code that .*/\1/p' <<<"$claim")
how=$(sed -n 's/.* takes the first code that \(begins\|ends\) with .*/\1/p' <<<"$claim")
text=$(sed -n 's/.* takes the first code that [a-z]* with \([^ .]*\).*$/\1/p' <<<"$claim")
case $how in
    begins) pattern="^:$text[^ ]*: " ;;
    ends) pattern="^:[^ ]*$text: " ;;
    *) pattern="no claim" ;;
esac
first=$("$emoji" | grep -m 1 -- "$pattern" | sed 's/^[^ ]* //')
check "-a $query: the first code that $how with $text" "$(shows -a "$query")" "$first"$'\n<end>'

# The first arguments that the page says show the listing, and those it says
# do not; -helpme begins with -help but does not end in it.
shows_listing() {
    [[ $(status "$1" nope) == 0 && $("$emoji" "$1" nope | head -n 1) == "$header" ]] && echo yes || echo no
}
claim=$(sentence 'When the first argument ends in -help (so also ')
read -r also not1 not2 < <(sed -n 's/.* (so also \([^ ,]*\), but not \([^ ]*\) or \([^ ,)]*\)).*/\1 \2 \3/p' <<<"$claim")
check "the page says: the first argument ends in -help (so also ..., but not ... or ...)" \
    "$([[ -n $claim && -n $also && -n $not1 && -n $not2 ]] && echo yes)" yes
for arg in -help --help "$also"; do
    check "$arg first shows the listing" "$(shows_listing "$arg")" yes
done
for arg in "$not1" "$not2" -helpme; do
    check "$arg first does not show the listing" "$(shows_listing "$arg")" no
done

# A code that stands for an image writes an empty line.
code=$(sentence 'stand for GitHub' | sed -n 's/.*such as \(:[^:]*:\),.*/\1/p')
check "$code writes an empty line" "$(shows "$code"; status "$code")" $'\n<end>\n0'

# Names with a colon at one end only find nothing; with both or none, the same.
check "smile and :smile: are the same code" "$(shows :smile:)" "$(shows smile)"
for name in $(sentence 'find nothing' | sed -n 's/.* so \([^ ]*\) and \([^ ]*\) find nothing.*/\1 \2/p'); do
    check "$name finds nothing" "$(shows "$name"; status "$name")" $'<end>\n1'
done

# Which of two names counts, in the words the page uses, and every sentence
# of the page that says which one counts.
two=$("$emoji" smile frowning)
case $two in
    "$("$emoji" frowning)") counts=last ;;
    "$("$emoji" smile)") counts=first ;;
    *) counts="neither ($two)" ;;
esac
claims=$(sed 's/\.  /.\n/g' <<<"$rendered" | grep -oE '(the|The) [a-z]+ one counts')
check "sentences that say which name counts" "$(grep -c . <<<"$claims")" 2
while IFS= read -r claim; do
    check "of two names $counts counts: \"$claim\"" "${claim#[Tt]he }" "$counts one counts"
done <<<"$claims"
# "emoji A B writes the emoji of C": C is A or B as the page says, and that
# is what the command writes.
read -r named first_name second_name written < <(sentence 'With two names, the ' |
    sed -n 's/.*the \([a-z]*\) one counts: emoji \([^ ]*\) \([^ ]*\) writes the emoji of \([^ ]*\)\.$/\1 \2 \3 \4/p')
check "the example of two names" "$([[ -n $written ]] && echo yes)" yes
case $named in
    first) check "the example names the first" "$written" "$first_name" ;;
    *) check "the example names the last" "$written" "$second_name" ;;
esac
check "emoji $first_name $second_name writes the emoji of $written" \
    "$(shows "$first_name" "$second_name")" "$(shows "$written")"

# Options stand anywhere and may repeat; the options of the synopsis's first
# line are options after a name too (a name there would take its place and
# miss), and those that the page says are names are.
for args in "thumbsd -a" "-a -a thumbsd" "-a thumbsd -a"; do
    read -r -a argv <<<"$args"
    check "emoji $args is emoji -a thumbsd" "$(shows "${argv[@]}")" "$(shows -a thumbsd)"
done
synopsis_options=$(section SYNOPSIS | sed -n 1p | grep -oE '\[-[a-z-]+\]' | tr -d '[]')
check "options in the synopsis" "$(grep -c . <<<"$synopsis_options")" 2
for option in $synopsis_options; do
    check "$option after a name is an option" "$(status smile "$option")" 0
done
claim=$(sentence 'There are no other options')
for name in $(sed -n 's/.*, such as \([^ ]*\) or \([^ ,]*\), is a name.*/\1 \2/p' <<<"$claim"); do
    check "$name is a name: after smile it misses" "$(shows smile "$name"; status smile "$name")" $'<end>\n1'
    check "$name is a name: before smile it is replaced" "$(shows "$name" smile)" "$(shows smile)"
done
check "the page names two arguments that are names" \
    "$(sed -n 's/.*, such as \([^ ]*\) or \([^ ,]*\), is a name.*/yes/p' <<<"$claim")" yes

# The help options: later arguments are ignored; later, -help is a name.
listing=$("$emoji"; echo "<end>")
check "--help -completion-list writes the listing alone" "$(shows --help -completion-list)" "$listing"
check "the page says: later arguments are ignored, and a later -help is a name" \
    "$(grep -c -F 'Later arguments are ignored; a -help that is not the first argument is a name' \
        <<<"$rendered")" 1
check "-help after a name is a name" "$(shows smile -help; status smile -help)" $'<end>\n1'
claim=$(sentence 'An empty name is looked up as ')
looked_up=$(sed -n 's/.*looked up as \([^ ,]*\), which is never found.*/\1/p' <<<"$claim")
check "an empty name is looked up as $looked_up" "$(shows ""; status "")" "$(shows "$looked_up"; status "$looked_up")"
check "$looked_up is never found" "$(shows -a "$looked_up"; status -a "$looked_up")" $'<end>\n1'

# -completion-list twice writes the list twice; a result may follow it.
check "the page says: given twice, the list is written twice" \
    "$(grep -c -F 'Given twice, the list is written twice.' <<<"$rendered")" 1
check "-completion-list twice" "$(shows -completion-list -completion-list)" "${list%<end>}$list"
check "-completion-list smile" "$(shows -completion-list smile)" "${list%<end>}$(shows smile)"

# The table: as many codes as the page says, the listing in name order and
# one line per code, the completion list the same names without colons.
codes=$(sed -n 's/.*in its built-in table of \([0-9]*\) codes.*/\1/p' <<<"$rendered")
check "the listing has the $codes codes the page says" "$("$emoji" | tail -n +2 | grep -c '^:[^ ]*: ')" "$codes"
check "the listing has nothing else" "$("$emoji" | tail -n +2 | grep -vc '^:[^ ]*: ')" 0
check "the listing is in name order" \
    "$("$emoji" | tail -n +2 | sed 's/^:\([^ ]*\): .*/\1/' | sort -c 2>&1)" ""
check "the completion list: the listing's names without colons" \
    "$("$emoji" -completion-list | tr ' ' '\n' | grep .)" \
    "$("$emoji" | tail -n +2 | sed 's/^:\([^ ]*\): .*/\1/')"

# -a: the first (or, if the page says so, the last) code in the listing
# that contains the text.
which=$(sentence 'search instead: the ' |
    sed -n 's/.*search instead: the \([a-z]*\) short code, in name order, that contains .*/\1/p')
check "the page says which code -a takes" "$([[ $which == first || $which == last ]] && echo yes)" yes
for query in smi thumbsd ar; do
    check "-a $query: the $which code in name order that contains it" "$(shows -a "$query")" \
        "$("$emoji" | tail -n +2 | awk -v q="$query" -v which="$which" '
            index($1, q) { value = $2; if (which == "first") exit }
            END { print value }')"$'\n<end>'
done

# Nothing on standard error, a miss writes nothing, and a failed write
# changes no status.
for args in "" "smile" "nope" "-a nope" "-completion-list" "--help x" "-x"; do
    read -r -a argv <<<"$args"
    check "emoji $args: nothing on standard error" "$("$emoji" "${argv[@]}" 2>&1 >/dev/null)" ""
    check "emoji $args: the status with standard output full" \
        "$("$emoji" "${argv[@]}" >/dev/full; echo $?)" "$(status "${argv[@]}")"
    check "emoji $args: the status with standard output closed" \
        "$("$emoji" "${argv[@]}" >&-; echo $?)" "$(status "${argv[@]}")"
done
check "a miss writes nothing" "$("$emoji" nope 2>&1 | wc -c)" 0

# "There is no code :X:, so the search writes the emoji of :Y:."
claim=$(sentence 'There is no code ')
read -r missing_code found_code < <(sed -n 's/.*There is no code \([^ ,]*\), so the search writes the emoji of \([^ ]*\)\.$/\1 \2/p' <<<"$claim")
check "the page names a code that is missing" "$([[ -n $found_code ]] && echo yes)" yes
check "$missing_code is missing" "$(status "$missing_code")" 1
check "-a ${missing_code//:/} writes the emoji of $found_code" "$(shows -a "${missing_code//:/}")" "$(shows "$found_code")"

# Every "$ emoji ..." example writes the line shown below it.
examples=$(section EXAMPLES | sed 's/^ *//')
while IFS= read -r line; do
    read -r -a args <<<"${line#\$ emoji}"
    want=$(grep -A 1 -x -F -- "$line" <<<"$examples" | sed -n 2p)
    check "example: $line" "$("$emoji" "${args[@]}")" "$want"
done < <(grep '^\$ emoji' <<<"$examples")
check "examples found" "$(grep -q '^\$ emoji' <<<"$examples" && echo yes)" yes

# The other examples run as the page shows them, with this emoji on PATH.
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
ln -s "$(realpath "$emoji")" "$bin/emoji"
script=$(sed -n '/^if face=/,/^fi$/p' <<<"$examples")
check "the script example found" "$([[ -n $script ]] && echo yes)" yes
for name in smile :tada: nope; do
    want=$("$emoji" "$name") && want+=" $name"
    check "the script example with name=$name" "$(PATH=$bin:$PATH name=$name bash -c "$script")" "$want"
done
grep_example=$(grep -x "emoji | grep cat" <<<"$examples")
check "the grep example found" "$([[ -n $grep_example ]] && echo yes)" yes
cats=$(PATH=$bin:$PATH bash -c "$grep_example")
# Every name that contains cat, as the completion list has them: :cat: and
# :crying_cat_face: as well as :smile_cat:.
check "the grep example finds every code whose name contains cat" \
    "$(sed 's/ .*//' <<<"$cats" | tr '\n' ' ')" \
    "$("$emoji" -completion-list | tr ' ' '\n' | grep cat | sed 's/.*/:&:/' | tr '\n' ' ')"
check "the grep example finds :cat: and :crying_cat_face:" \
    "$(grep -c -e '^:cat: ' -e '^:crying_cat_face: ' <<<"$cats")" 2

# The bash completion function, with bash-completion's helpers: :smi and
# thumbsd complete as the listing has them, the colon form kept whole.
completion=$(sed -n '/^_emoji() {$/,/^complete -F _emoji emoji$/p' <<<"$examples")
check "the completion example found" "$([[ -n $completion ]] && echo yes)" yes
bash_completion=/usr/share/bash-completion/bash_completion
[[ -r $bash_completion ]] || missing "the bash-completion package"
# complete WORD...: what the example offers for the last word, readline
# having split the line at its colons, as COMP_WORDBREAKS makes it, under
# the shell settings $settings.
complete() {
    PATH=$bin:$PATH bash -c '
        source "$1"
        eval "$2"
        eval "$3"
        shift 3
        COMP_WORDS=(emoji "$@")
        COMP_CWORD=$#
        COMP_LINE="emoji $(IFS=; echo "$*")"
        COMP_POINT=${#COMP_LINE}
        _emoji
        IFS=$'"'"' \t\n'"'"'
        printf "%s\n" "${COMPREPLY[@]}"' bash "$bash_completion" "$completion" "$settings" "$@" | sort
}
# names_from_listing PREFIX [SUFFIX]: the names that begin with PREFIX, each
# followed by SUFFIX.
names_from_listing() {
    "$emoji" | tail -n +2 | sed -n "s/^:\($1[^ ]*\): .*/\1${2:-}/p" | sort
}
# The stock settings, then settings a user may have, which must change nothing.
for settings in "" "IFS=:" "IFS=\$'\\n'; shopt -s failglob"; do
    check "completion example${settings:+ ($settings)}: :smi" "$(complete : smi)" \
        "$(names_from_listing smi :)"
    check "completion example${settings:+ ($settings)}: thumbsd" "$(complete thumbsd)" \
        "$(names_from_listing thumbsd)"
done

finish
