# A manual page's options against its program's --help, sourced by check-manual.sh (the game's)
# and check-board-package.sh (the board's) after checks.sh.
# manual_text PAGE: the page as a reader sees it, wide enough that no option line wraps.
manual_text() { groff -man -Tutf8 -rLL=200n -P-cbou "$1" 2>/dev/null; }
# manual_section NAME TEXT: one section of manual_text's output, by name.
manual_section() { awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name) } inside' <<<"$2"; }
# "--replay FILE", "--listen HOST:PORT", "--help" ...: from --help's option lines and from the
# tags of OPTIONS.
options_in() { sed -nE 's/^ {2,7}(-[a-zA-Z], | {4})?(--[a-z-]+)( [A-Z][A-Za-z0-9.:]*)?( .*)?$/\2\3/p'; }

# check_manual_options BINARY TEXT [AHEAD]: every option BINARY --help lists is in the synopsis
# and in OPTIONS with the same value name, and every option OPTIONS documents is one --help lists
# (or, until --help lists it, one of AHEAD: " --a --b ").
check_manual_options() {
    local binary=$1 text=$2 documented_ahead=${3:-}
    local help_options page_options synopsis option value
    synopsis=$(manual_section SYNOPSIS "$text")
    help_options=$("$binary" --help | options_in)
    page_options=$(manual_section OPTIONS "$text" | grep -E '^ {7}-' | options_in)
    check "--help lists options ($(tr '\n' ' ' <<<"$help_options"))" test -n "$help_options"
    check "OPTIONS documents options ($(tr '\n' ' ' <<<"$page_options"))" test -n "$page_options"

    while read -r option value; do
        check "$option${value:+ $value}: in OPTIONS as --help shows it" grep -qxF -- "$option${value:+ $value}" <<<"$page_options"
        check "$option: in the synopsis" grep -qE -- "(^|[[ ])$option(\]| |$)" <<<"$synopsis"
        [[ -z "$value" ]] || check "$option $value: the synopsis names its $value" grep -qF -- "$option $value" <<<"$synopsis"
    done <<<"$help_options"
    while read -r option value; do
        grep -qx -- "$option${value:+ $value}" <<<"$help_options" && continue
        if [[ "$documented_ahead" == *" $option "* ]] && ! grep -q -- "^$option\b" <<<"$help_options"; then
            echo "note: $option is documented ahead of this binary's --help"
            continue
        fi
        check "$option${value:+ $value}: documented, and --help lists it so" false
    done <<<"$page_options"
}
