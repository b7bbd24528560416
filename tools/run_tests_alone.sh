#!/usr/bin/env bash
# run_tests_alone.sh BUILD_DIR: every gtest binary in three random orders,
# then every test case in a process of its own. Each test builds its own
# world, so neither the order nor the company may change a result.
set -u
build=${1:-build}
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
status=0
for bin in "$build"/tests/brawlbox_tests "$build"/tests/brawlbox_audio_tests \
    "$build"/tests/brawlbox_pad_tests; do
    [ -x "$bin" ] || continue
    for seed in 1 4242 31337; do
        if ! "$bin" --gtest_shuffle --gtest_random_seed=$seed --gtest_brief=1 >/tmp/alone.$$ 2>&1; then
            echo "FAILED: $bin --gtest_shuffle --gtest_random_seed=$seed"
            grep -E '^\[  FAILED  \]' /tmp/alone.$$ | head -20
            status=1
        fi
    done
    count=0
    while IFS= read -r name; do
        count=$((count + 1))
        if ! "$bin" --gtest_filter="$name" --gtest_brief=1 >/tmp/alone.$$ 2>&1; then
            echo "FAILED alone: $bin --gtest_filter=$name"
            status=1
        fi
    done < <("$bin" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}')
    echo "$bin: 3 shuffled runs and $count tests alone"
done
rm -f /tmp/alone.$$
exit $status
