#!/usr/bin/env bash
# Fails when a test runs a program that scripts/install-deps.sh does not install.
#   tests/check_test_programs.sh ROOT       checks the tests under ROOT/tests
#   tests/check_test_programs.sh --self-test  shows that each way of starting a program is seen
# The programs come from the test sources themselves: the first word of a literal handed to
# a call that starts a program (C++), the commands of the shell scripts, the COMMAND lines of
# the CMake files. Each must have a row in the test_programs table of scripts/install-deps.sh,
# whose package install-deps.sh installs and dpkg says holds the program. A new way of starting
# programs in the tests adds its call's name below.
set -euo pipefail

# Calls whose first argument is always a program: any name there counts, installed or not.
strict_calls='findExecutable|popen|system|execl|execlp|execle|execv|execvp|execvpe|posix_spawn|posix_spawnp|start|startDetached|execute|setProgram'
# The tests' own helpers and argument lists: a name there counts when it is a program.
loose_calls='run|runChild|commandOutput|programOutput|argv|command'
name_re='^[A-Za-z0-9][A-Za-z0-9_.+-]*$'

# Known programs: a table name, or one installed on this machine.
is_program() { [[ -n "${table[$1]:-}" ]] || type -P -- "$1" >/dev/null 2>&1; }

# Prints "program<TAB>file:line" for every program the files start.
scan_cpp() {
    local strict=$1 line loc literal word
    local calls=$loose_calls
    [[ $strict == 1 ]] && calls=$strict_calls
    shift
    local f
    for f in "$@"; do
        # A call whose arguments start on the next line is read as one line; the empty line
        # left behind keeps the numbers.
        sed -E '/[({][[:space:]]*$/{N;s/\n[[:space:]]*(.*)/ \1\n/}' "$f" |
            { grep -noE "\\b($calls)[[:space:]]*[({][[:space:]]*\\{?[[:space:]]*\"[^\"]*\"" || true; } |
            sed "s|^|$f:|"
    done |
        while IFS= read -r line; do
            loc=${line%%:[a-zA-Z]*}
            literal=${line#*\"}
            literal=${literal%\"}
            word=${literal%% *}
            word=${word##*/}
            [[ $word =~ $name_re ]] || continue
            if [[ $strict == 1 ]] || is_program "$word"; then
                printf '%s\t%s\n' "$word" "$loc"
            fi
        done
}

# Shell: the word in command position, after a separator, a keyword or assignments.
scan_shell() {
    local f n text piece word
    for f in "$@"; do
        n=0
        while IFS= read -r text; do
            n=$((n + 1))
            if ((n == 1)) && [[ $text == '#!'* ]]; then
                # The interpreter, and what env starts.
                for word in ${text#\#!}; do
                    word=${word##*/}
                    if [[ $word =~ $name_re ]]; then printf '%s\t%s\n' "$word" "$f:$n"; fi
                done
                continue
            fi
            # Comments and quoted texts name no program, but a $(...) inside quotes does;
            # a quoted variable in command position ("${run[@]}" test) stands for a program
            # the script names elsewhere.
            text=$(sed -E 's/(^|[[:space:]])#.*$//; s/'\''[^'\'']*'\''//g;
                s/"[$][{][^"]*"//g; s/"([^"$]|[$][^(])*"//g' <<<"$text")
            while IFS= read -r piece; do
                set -f
                # shellcheck disable=SC2086
                set -- $piece
                set +f
                while (($#)) && [[ $1 == *=* || $1 =~ ^(if|then|else|elif|do|while|until|!|exec|time|\{)$ ]]; do
                    shift
                done
                (($#)) || continue
                [[ $1 =~ ^(for|case|in|local|declare|readonly|export)$ ]] && continue
                word=${1##*/}
                word=${word%\"}
                if [[ $word =~ $name_re ]] && is_program "$word"; then
                    printf '%s\t%s\n' "$word" "$f:$n"
                fi
            done < <(sed -E 's/\|\||&&|[|;`]|[$<]?\(|\)/\n/g' <<<"$text")
        done <"$f"
    done
}

scan_cmake() {
    local f word
    for f in "$@"; do
        # Everything after COMMAND up to the closing parenthesis, one file at a time.
        { tr '\n' ' ' <"$f" | grep -oE 'COMMAND[[:space:]][^)]*' || true; } |
            sed -E 's/\$\{CMAKE_COMMAND\}/cmake/g; s/\$\{CMAKE_CTEST_COMMAND\}/ctest/g' |
            while IFS= read -r text; do
                for word in ${text#COMMAND}; do
                    if [[ $word =~ $name_re ]] && is_program "$word"; then
                        printf '%s\t%s\n' "$word" "$f"
                    fi
                done
            done
    done
}

load_table() {
    local program package rest
    while read -r program package rest; do
        [[ -z "$program" || "$program" == \#* ]] && continue
        table[$program]=$package
    done
}

# The package dpkg says holds the installed program; empty when none does.
owner() {
    local path real candidates=() c hit
    path=$(type -P -- "$1") || return 0
    real=$(readlink -f "$path")
    candidates=("$path" "$real" "/usr/bin/$1" "/bin/$1" "/usr/sbin/$1" "/sbin/$1")
    for c in "${candidates[@]}"; do
        hit=$(dpkg-query -S "$c" 2>/dev/null | grep -v '^diversion' | head -1) || true
        if [[ -n $hit ]]; then
            hit=${hit%%: /*}
            hit=${hit%%,*}
            echo "${hit%%:*}"
            return 0
        fi
    done
}

scan_all() {
    local tests=$1
    shift
    mapfile -t cpp < <(find "$tests" \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
    mapfile -t sh < <(find "$tests" -name '*.sh' -type f | sort)
    mapfile -t cm < <(find "$tests" \( -name CMakeLists.txt -o -name '*.cmake' \) -type f | sort)
    if ((${#cpp[@]})); then
        scan_cpp 1 "${cpp[@]}"
        scan_cpp 0 "${cpp[@]}"
    fi
    if ((${#sh[@]})); then scan_shell "${sh[@]}"; fi
    if ((${#cm[@]})); then scan_cmake "${cm[@]}"; fi
}

if [[ "${1:-}" == --self-test ]]; then
    declare -A table=([pdfinfo]=poppler-utils)
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    # One case a line: a test source, and the program the scan must find in it.
    cases=(
        'a.cpp|QStandardPaths::findExecutable("tovrik-made-up-tool");|tovrik-made-up-tool'
        'b.cpp|QProcess::execute("/usr/bin/tovrik-made-up-tool", {});|tovrik-made-up-tool'
        'c.cpp|FILE *p = ::popen("tovrik-made-up-tool -x", "r");|tovrik-made-up-tool'
        'd.cpp|const QString info = run("pdfinfo", {pdf});|pdfinfo'
        'e.cpp|std::vector<std::string> argv{"/bin/sh", "-c", "true"};|sh'
        'e2.cpp|const std::vector<std::string> argv{\n    "/bin/sh", "-c"};|sh'
        'f.cpp|commandOutput("pdfinfo '\''" + pdf + "'\''");|pdfinfo'
        'f2.cpp|test::programOutput("pdfinfo", {pdf});|pdfinfo'
        'g.sh|#!/bin/sh|sh'
        'h.sh|x=$(mktemp -d) && pdfinfo "$x"|pdfinfo'
        'CMakeLists.txt|add_test(NAME a COMMAND env -u DISPLAY pdfinfo --help)|pdfinfo'
        'i.cmake|execute_process(COMMAND ${CMAKE_COMMAND} -E true)|cmake'
    )
    failed=0
    for c in "${cases[@]}"; do
        IFS='|' read -r file text want <<<"$c"
        mkdir "$dir/t"
        printf '%b\n' "$text" >"$dir/t/$file"
        if ! scan_all "$dir/t" | cut -f1 | grep -qx -- "$want"; then
            echo "not seen: $want in $file: $text" >&2
            failed=1
        fi
        rm -rf "$dir/t"
    done
    # Words that only look like programs are not taken for them.
    mkdir "$dir/t"
    printf '%s\n' 'const Case cases[] = {{"date", 1}, {"find", 2}};' \
        'QVERIFY2(ok, "run find first");' >"$dir/t/n.cpp"
    printf '%s\n' '#!/bin/sh' 'echo "find the date" # find' >"$dir/t/n.sh"
    if scan_all "$dir/t" | cut -f1 | grep -qxE 'date|find'; then
        echo "a word in data or text was taken for a program" >&2
        failed=1
    fi
    # The whole check on a small tree: a clean one passes, a program without a line and a
    # line naming the wrong package fail.
    whole() { # TABLE-LINE EXPECTED-STATUS EXPECTED-MESSAGE
        rm -rf "$dir/root"
        mkdir -p "$dir/root/scripts" "$dir/root/tests"
        printf '%s\n' '#!/bin/sh' 'case "${1:-}" in' '--list) echo dash; echo coreutils;;' \
            "--programs) echo 'sh dash'; echo '$1';;" 'esac' >"$dir/root/scripts/install-deps.sh"
        chmod +x "$dir/root/scripts/install-deps.sh"
        printf '%s\n' 'QStandardPaths::findExecutable("true");' >"$dir/root/tests/a.cpp"
        printf '%s\n' '#!/bin/sh' >"$dir/root/tests/b.sh"
        local status=0
        "$0" "$dir/root" 2>"$dir/err" || status=$?
        if [[ $status != "$2" ]] || { [[ -n $3 ]] && ! grep -qF -- "$3" "$dir/err"; }; then
            echo "with '$1': status $status, not $2 with '$3':" >&2
            cat "$dir/err" >&2
            failed=1
        fi
    }
    whole 'true coreutils' 0 ''
    whole '' 1 'runs true, which scripts/install-deps.sh does not name'
    whole 'true dash' 1 "says true comes from dash; dpkg says 'coreutils'"
    whole 'true poppler-utils' 1 'does not install poppler-utils'
    exit $failed
fi

root=${1:?usage: check_test_programs.sh ROOT}
declare -A table=()
load_table < <("$root/scripts/install-deps.sh" --programs)
mapfile -t installs < <("$root/scripts/install-deps.sh" --list)
declare -A installed_packages=()
for p in "${installs[@]}"; do installed_packages[$p]=1; done

failed=0
declare -A used=()
while IFS=$'\t' read -r program where; do
    used[$program]=1
    if [[ -z "${table[$program]:-}" ]]; then
        echo "$where runs $program, which scripts/install-deps.sh does not name:" \
            "add it with its Debian package" >&2
        failed=1
    fi
done < <(scan_all "$root/tests" | sort -u)

for program in "${!table[@]}"; do
    package=${table[$program]}
    if [[ -z "${used[$program]:-}" ]]; then
        echo "scripts/install-deps.sh names $program, which no test runs: remove its line" >&2
        failed=1
    fi
    if [[ -z "${installed_packages[$package]:-}" ]]; then
        echo "scripts/install-deps.sh does not install $package (for $program)" >&2
        failed=1
    fi
    if ! type -P -- "$program" >/dev/null 2>&1; then
        echo "$program is not installed: run scripts/install-deps.sh" >&2
        failed=1
        continue
    fi
    got=$(owner "$program")
    if [[ "$got" != "$package" ]]; then
        echo "scripts/install-deps.sh says $program comes from $package; dpkg says '${got}'" >&2
        failed=1
    fi
done
exit $failed
