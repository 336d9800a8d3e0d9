# The two install checks' tally, sourced by check-install.sh and check-package.sh: check runs one
# test and counts it, finish_checks prints the count and fails the script if any check failed.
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
