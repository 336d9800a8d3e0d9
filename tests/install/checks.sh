# The install checks' tally, sourced by check-install.sh and the package checks: check runs one
# test and counts it, finish_checks prints the count and fails the script if any check failed.
# The package checks share the lintian and hardening checks below.
failures=0
passes=0
# check "<what>" <command...>: passes when the command succeeds; otherwise prints what failed.
check() {
    local what=$1
    shift
    if "$@"; then passes=$((passes + 1)); else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
finish_checks() {
    echo "$passes passed, $failures failed"
    [[ $failures -eq 0 ]]
}

# check_lintian <.deb> <work folder>: errors and warnings fail; the informational tags left are printed.
check_lintian() {
    local deb=$1 work=$2 lint_status
    lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1
    lint_status=$?
    check "lintian: no error or warning ($(grep -v '^running with root' "$work/lintian"))" test "$lint_status" -eq 0
    lintian --pedantic -I --fail-on error,warning,pedantic "$deb" >"$work/lintian-pedantic" 2>&1
    lint_status=$?
    grep -v '^running with root' "$work/lintian-pedantic" | sed 's/^/lintian --pedantic: /'
    check "lintian --pedantic: no error, warning or pedantic tag" test "$lint_status" -eq 0
    check "lintian --pedantic: no hardening tag" test -z "$(grep hardening- "$work/lintian-pedantic")"
}

# check_hardened <binary> <fortified-symbol pattern> <source folder>: hardened, stripped, its
# build ID kept, and no path of the build machine inside.
check_hardened() {
    local binary=$1 fortified=$2 source=$3
    check "full RELRO: bound at start" grep -q "BIND_NOW" <(readelf -d "$binary")
    check "full RELRO: a read-only relocation segment" grep -q "GNU_RELRO" <(readelf -lW "$binary")
    check "fortified calls (__*_chk)" grep -q "$fortified" <(readelf -W --dyn-syms "$binary")
    check "stack protector" grep -q "__stack_chk_fail" <(readelf -W --dyn-syms "$binary")
    check "stripped: no symbol table" test -z "$(readelf -SW "$binary" | grep -E '\.symtab|\.debug_')"
    check "no .comment section" test -z "$(readelf -SW "$binary" | grep '\.comment')"
    check "the build ID kept" grep -q "Build ID: [0-9a-f]\{40\}" <(readelf -n "$binary")
    check "no path of the build machine inside" test -z "$(strings -a "$binary" | grep -F "$source")"
}
