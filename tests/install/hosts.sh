#!/usr/bin/env bash
# Runs the release tests as a minimal container would, with an empty /etc/hosts, where "localhost" resolves
# to nothing: they bind and connect to 127.0.0.1 and ::1 by number. Needs the release build of ./run test.
set -euo pipefail
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: >"$scratch/hosts"
# The empty file covers the machine's only in a mount namespace of the run's own, which goes with it. Root
# keeps its own powers there, which the tests that make files immutable need; anyone else is root only in a
# user namespace of the run's own.
as_root=()
((EUID == 0)) || as_root=(--map-root-user)
unshare --mount "${as_root[@]}" bash -c 'mount --bind "$1/hosts" /etc/hosts &&
    ! getent hosts localhost >/dev/null && cd "$2" && TEST_TMPDIR=$1 ctest --preset release --parallel "$(nproc)"' \
    hosts "$scratch" "$source" >"$scratch/out" 2>&1 || {
    grep -v 'Passed' "$scratch/out" >&2
    echo "hosts: the tests fail, or localhost still resolves, with an empty /etc/hosts" >&2
    exit 1
}
tail -n 1 "$scratch/out"
echo "hosts: the tests pass with an empty /etc/hosts"
