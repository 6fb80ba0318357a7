#!/usr/bin/env bash
# Runs a test program as nobody. Under root (how CI runs) the tests that need an ordinary
# user (read-only files and folders, unreadable files) skip themselves; this way they run.
# An ordinary user runs them in the normal run already: exit 77, which the test reports as
# skipped.
#   tests/unprivileged.sh FIXTURES PROGRAM... -- TEST [ARGS...]
# The clone may sit in a folder nobody cannot enter (mode 700, /root), so the test, the
# programs it starts and the fixtures are copied into a temporary folder under /tmp that
# nobody can read, and the test is told where the copies are.
set -euo pipefail
if [[ "$(id -u)" != 0 ]]; then
    exit 77
fi
fixtures=$1
shift
programs=()
while (($#)) && [[ $1 != -- ]]; do
    programs+=("$1")
    shift
done
shift
test_program=$1
shift

copies=$(mktemp -d -p /tmp tovrik-unprivileged-XXXXXX)
trap 'rm -rf "$copies"' EXIT
chmod 755 "$copies"
mkdir "$copies/bin" "$copies/scratch" "$copies/config"
cp "$test_program" "${programs[@]}" "$copies/bin/"
cp -R "$fixtures" "$copies/fixtures"
chmod -R a+rX "$copies/bin" "$copies/fixtures"
# The only places nobody writes: its own scratch and configuration folders.
chown nobody:nogroup "$copies/scratch" "$copies/config"
chmod 700 "$copies/scratch" "$copies/config"

as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
# Not exec: the copies are removed when the test is done.
# It starts in its scratch folder: the build folder may be one nobody cannot enter, and a
# test that starts a fresh copy of itself goes back to where it started.
status=0
(cd "$copies/scratch" &&
    env TMPDIR="$copies/scratch" XDG_CONFIG_HOME="$copies/config" HOME="$copies/scratch" \
        TOVRIK_TEST_FIXTURES="$copies/fixtures" TOVRIK_TEST_PROGRAMS="$copies/bin" \
        "${as_nobody[@]}" "$copies/bin/$(basename "$test_program")" "$@") || status=$?
exit "$status"
