#!/usr/bin/env bash
# Installs packages through ./run with a stand-in apt-get, which prints progress as dpkg does and fails for
# one package. The terminal should show apt's errors and the line that names the log, and nothing else.
set -euo pipefail
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/bin"
cat >"$scratch/bin/apt-get" <<'END'
#!/bin/sh
echo "(Reading database ... 5%"
echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
case " $* " in *" broken "*) echo "E: Unable to locate package broken" >&2 && exit 100 ;; esac
echo "Setting up $*"
END
chmod +x "$scratch/bin/apt-get"
# A copy, so that its log lands in the scratch folder and not in the checkout's build folder.
cp "$source/run" "$scratch/run"
mkdir "$scratch/build"

# A shell of its own, since a caller's || would keep errexit from acting inside it.
install() (
    cd "$scratch"
    PATH=$scratch/bin:$PATH bash -c 'source ./run && as_root() { "$@"; } && apt_get install -y "$@"' apt-get "$@"
)

fail() {
    echo "packages: $*" >&2
    exit 1
}

install good >"$scratch/out" 2>"$scratch/err" || fail "a good install failed"
[[ ! -s $scratch/out && ! -s $scratch/err ]] || fail "a good install printed: $(cat "$scratch"/out "$scratch"/err)"
grep -q 'Reading database' "$scratch/build/packages.log" || fail "the log lacks apt's progress"

if install broken >"$scratch/out" 2>"$scratch/err"; then fail "a failed install succeeded"; fi
[[ ! -s $scratch/out ]] || fail "a failed install printed: $(cat "$scratch/out")"
grep -qx 'E: Unable to locate package broken' "$scratch/err" || fail "apt's error did not show"
grep -q 'build/packages.log' "$scratch/err" || fail "the failure did not name the log"
[[ $(wc -l <"$scratch/err") == 2 ]] || fail "a failed install printed more: $(cat "$scratch/err")"
echo "packages: apt prints its errors alone"
