#!/usr/bin/env bash
# Installs packages through ./run, from a folder with a space in its name, with a stand-in apt-get, which
# prints progress as dpkg does, warns on update as it does offline, and fails for one package. The terminal
# should show nothing when the install succeeds, and apt's errors and the line that names the log when not.
set -euo pipefail
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
checkout="$scratch/a checkout"
mkdir -p "$scratch/bin" "$checkout"

cat >"$scratch/bin/apt-get" <<'END'
#!/bin/sh
echo "(Reading database ... 5%"
echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
case " $* " in
*" update "*) echo "W: Some index files failed to download. They have been ignored, or old ones used instead." >&2 ;;
*" broken "*) echo "E: Unable to locate package broken" >&2 && exit 100 ;;
esac
echo "Setting up $*"
END
chmod +x "$scratch/bin/apt-get"
# A copy, so that its log lands in the scratch folder and not in the checkout's build folder.
cp "$source/run" "$checkout/run"

# A shell of its own, since a caller's || would keep errexit from acting inside it. policy-rc.d, too, is the
# scratch folder's.
install() (
    cd "$checkout"
    PATH=$scratch/bin:$PATH bash -c 'source ./run && as_root() { "$@"; } && policy_rc=$PWD/policy-rc.d &&
        apt_install "$@"' install "$@"
)

fail() {
    echo "packages: $*" >&2
    exit 1
}

install good >"$scratch/out" 2>"$scratch/err" || fail "a good install failed"
[[ ! -s $scratch/out && ! -s $scratch/err ]] || fail "a good install printed: $(cat "$scratch"/out "$scratch"/err)"
grep -q 'Reading database' "$checkout/build/packages.log" || fail "the log lacks apt's progress"
[[ ! -e $checkout/policy-rc.d ]] || fail "policy-rc.d outlived the install"

if install broken >"$scratch/out" 2>"$scratch/err"; then fail "a failed install succeeded"; fi
[[ ! -s $scratch/out ]] || fail "a failed install printed: $(cat "$scratch/out")"
grep -q '^W: Some index files failed to download' "$scratch/err" || fail "update's warning did not show"
grep -qx 'E: Unable to locate package broken' "$scratch/err" || fail "apt's error did not show"
grep -q 'build/packages.log' "$scratch/err" || fail "the failure did not name the log"
[[ $(wc -l <"$scratch/err") == 3 ]] || fail "a failed install printed more: $(cat "$scratch/err")"
echo "packages: apt prints its errors alone, and only when the install fails"
