#!/usr/bin/env bash
# Compares two runs of `make bench`: every figure found in both CSVs, its value before and after and the
# change. A figure with a floor is judged by its ratio to the floor (measured in the same run, so the
# machine's speed drifting between the runs cancels out); one without by its value. Units with "/s" are
# better higher, all others better lower. A change worse than the noise threshold (10 % unless
# MG_BENCH_NOISE=PERCENT says otherwise) is flagged REGRESSION, and the exit status is then 1; a figure
# without a floor below 0.01 in its unit before and after is too small to judge (timer resolution).
# usage: compare.sh OLD.csv NEW.csv
set -euo pipefail
old="${1:?usage: compare.sh OLD.csv NEW.csv}"
new="${2:?usage: compare.sh OLD.csv NEW.csv}"
noise="${MG_BENCH_NOISE:-10}"
awk -F, -v noise="$noise" '
    FNR == 1 { next } # the header
    NR == FNR { key = $1 "," $2; oldValue[key] = $3; oldRatio[key] = $6; next }
    {
        key = $1 "," $2
        if (!(key in oldValue)) { printf "  %-58s new: %s %s\n", $1 ": " $2, $3, $4; next }
        seen[key] = 1
        byRatio = $6 != "" && oldRatio[key] != ""
        before = byRatio ? oldRatio[key] : oldValue[key]
        after = byRatio ? $6 : $3
        if (before + 0 == 0) { change = 0 } else { change = 100 * (after - before) / before }
        higherBetter = index($4, "/s") > 0
        worse = higherBetter ? -change : change
        flag = worse > noise ? "  REGRESSION" : (worse < -noise ? "  better" : "")
        if (!byRatio && oldValue[key] < 0.01 && $3 < 0.01) flag = "  (too small to judge)" 
        if (flag ~ /REGRESSION/) regressions++
        printf "  %-58s %10s -> %-10s %-6s %+7.1f %%%s%s\n", $1 ": " $2, oldValue[key], $3, $4, change,
            byRatio ? " (ratio " oldRatio[key] " -> " $6 ")" : "", flag
    }
    END {
        for (key in oldValue) if (!(key in seen)) printf "  %-58s gone\n", key
        printf "%d regression(s) beyond %s %% (ratios to the floor where there is one)\n", regressions, noise
        exit regressions > 0
    }' "$old" "$new"
