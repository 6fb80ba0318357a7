#!/usr/bin/env bash
# The whole-process comparison of tovrik_bench, done by hyperfine instead: tovrik-list
# against ctags and grep on the generated 65,534-line module. Needs hyperfine; a peer that
# is not installed is left out.
#
#   bench/compare.sh [BUILD_DIR] [extra hyperfine options...]
set -euo pipefail

build=${1:-build}
shift || true
if ! command -v hyperfine >/dev/null; then
    echo "hyperfine is not installed; tovrik_bench does the same comparison" >&2
    exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
require_built "$bench" "$lister"

module="$dir/bench.bas"
"$bench" --generate "$module"

commands=("$lister scan --no-sort $module")
names=("tovrik-list")
if command -v ctags >/dev/null; then
    commands+=("ctags --language-force=Basic -x $module")
    names+=("ctags")
else
    echo "ctags not found: skipped" >&2
fi
# hyperfine splits commands at spaces itself (-N), so the pattern must hold none.
if command -v grep >/dev/null; then
    printf '%s\n' '^(Public |Private |Friend )?(Static )?(Sub|Function|Property) ' \
        >"$dir/pattern"
    commands+=("grep -c -E -f $dir/pattern $module")
    names+=("grep")
fi

args=()
for i in "${!commands[@]}"; do
    args+=(--command-name "${names[$i]}" "${commands[$i]}")
done
# Output goes to /dev/null (hyperfine's default); -N runs without a shell in between.
hyperfine -N --warmup 3 --runs 30 --export-markdown "$dir/result.md" "$@" "${args[@]}"
echo
cat "$dir/result.md"
