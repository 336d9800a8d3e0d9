#!/usr/bin/env bash
# Every test is in one tier (quick, e2e or package): a test in none would run under make test
# but never under make check, nor be left out where CI leaves out a tier.
#   check-tiers.sh CTEST BUILD_DIR
set -euo pipefail
ctest=${1:?usage: check-tiers.sh CTEST BUILD_DIR}
cd "${2:?usage: check-tiers.sh CTEST BUILD_DIR}"

untiered=$("$ctest" -N -LE '^(quick|e2e|package)$' | grep -E '^ *Test +#' || true)
if [[ -n $untiered ]]; then
    echo "tests in no tier (give each LABELS quick, e2e or package where it is added):"
    echo "$untiered"
    exit 1
fi
# A test in two tiers would run twice where tiers are run one after the other.
status=0
for pair in quick:e2e quick:package e2e:package; do
    both=$(comm -12 <("$ctest" -N -L "^${pair%%:*}\$" | grep -E '^ *Test +#' | sed -E 's/.*: //' | sort) \
                    <("$ctest" -N -L "^${pair##*:}\$" | grep -E '^ *Test +#' | sed -E 's/.*: //' | sort))
    if [[ -n $both ]]; then
        echo "tests in both ${pair%%:*} and ${pair##*:}:"
        echo "$both"
        status=1
    fi
done
[[ $status == 0 ]] && echo "every test is in one tier"
exit $status
