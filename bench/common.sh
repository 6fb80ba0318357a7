# Sourced by the benchmark scripts: the built programs they need and a scratch folder that
# goes when the script ends. Sets bench, lister and dir.
#
#   require_built PROGRAM...   exits 1 naming the first one that is not built

bench="$build/bench/tovrik_bench"
lister="$build/tovrik-list"

require_built() {
    local f
    for f in "$@"; do
        if [[ ! -x $f ]]; then
            echo "$f is missing: build it first (cmake --build $build)" >&2
            exit 1
        fi
    done
}

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The lister reads its options from the settings file: none here, so the defaults hold.
export XDG_CONFIG_HOME="$dir/config"
