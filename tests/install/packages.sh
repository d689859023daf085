#!/usr/bin/env bash
# Installs packages through ./run, from a folder with a space in its name, with a stand-in apt-get, which
# prints progress as dpkg does, warns on update as it does offline, and fails for one package. The terminal
# should show nothing when the install succeeds, and apt's errors and the line that names the log when not.
# policy-rc.d should be in place only while apt-get installs, with apt's locks free, and the one that a
# killed run left removed by the next. A Ctrl-C, a hangup or a TERM while dpkg runs should stop ./run once apt has finished, with the signal's
# status. sudo, when it refuses, should ask once, and ./run then say in one line what to install and how.
set -euo pipefail
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
scratch=$(mktemp -d)
# Whatever the test leaves running in the background, each in a process group of its own, ends with it.
groups=()
trap 'for group in "${groups[@]}"; do kill -- -"$group" 2>/dev/null || :; done; rm -rf "$scratch"' EXIT
checkout="$scratch/a checkout"
mkdir -p "$scratch/bin" "$checkout"

cat >"$scratch/bin/apt-get" <<'END'
#!/bin/sh
scratch=$(dirname "$0")/..
# As apt does, it fails at once on a lock that another holds, and it lets dpkg finish after a Ctrl-C or a
# hangup.
if [ -z "$APT_LOCKED" ]; then
    case " $* " in *" update "*) lock=$scratch/lock/lists ;; *) trap '' INT HUP && lock=$scratch/lock/frontend ;; esac
    APT_LOCKED=1 flock -n -E 75 "$lock" "$0" "$@" && exit
    status=$?
    [ $status != 75 ] || { echo "E: Could not get lock $lock. It is held by process 1 (apt-get)" >&2 && exit 100; }
    exit $status
fi
echo "$*" >>"$scratch/apt-calls"
case " $* " in *" install "*)
    "$scratch/sbin/policy-rc.d" 2>/dev/null || [ $? = 101 ] || echo "$*" >>"$scratch/unguarded" ;;
esac
echo "(Reading database ... 5%"
echo "debconf: delaying package configuration, since apt-utils is not installed" >&2
case " $* " in
*" update "*) echo "W: Some index files failed to download. They have been ignored, or old ones used instead." >&2 ;;
# As apt does, it lets dpkg finish after a Ctrl-C, and exits 0.
*" g++ "*)
    : >"$scratch/dpkg-runs"
    until [ -e "$scratch/dpkg-may-finish" ]; do sleep 0.1; done
    echo "dpkg: warning: a last word" >&2
    ;;
*" held "* | *" waits "*)
    name=$(echo " $* " | grep -o ' held \| waits ' | tr -d ' ')
    : >"$scratch/$name-runs"
    until [ -e "$scratch/$name-may-finish" ]; do sleep 0.1; done
    ;;
esac
# As slapd's package does when dpkg configures it, it enables the server at boot.
case " $* " in *" slapd "*) for level in 2 3 4 5; do ln -sf ../init.d/slapd "$scratch/etc/rc$level.d/S01slapd"; done ;; esac
case " $* " in *" broken "*) echo "E: Unable to locate package broken" >&2 && exit 100 ;; esac
echo "Setting up $*"
END
chmod +x "$scratch/bin/apt-get"
mkdir -p "$scratch"/etc/rc{2,3,4,5}.d "$scratch/lock" "$scratch/sbin"
touch "$scratch/lock/lists" "$scratch/lock/frontend"
cat >"$scratch/bin/update-rc.d" <<'END'
#!/bin/sh
scratch=$(dirname "$0")/..
echo "$*" >>"$scratch/update-rc.d-calls"
[ "$*" = "slapd disable" ] || exit 1
for level in 2 3 4 5; do mv "$scratch/etc/rc$level.d/S01slapd" "$scratch/etc/rc$level.d/K01slapd" 2>/dev/null; done
exit 0
END
# A copy, so that its log lands in the scratch folder and not in the checkout's build folder.
cp "$source/run" "$checkout/run"
# Only what the file "installed" lists is installed, and whatever ./run builds, it builds by cmake.
printf '#!/bin/sh\nfor last; do :; done\ngrep -qx "$last" "%s" && echo installed\n' "$scratch/installed" >"$scratch/bin/dpkg-query"
: >"$scratch/installed"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$scratch/cmake.log" >"$scratch/bin/cmake"
# It refuses as sudo refuses a user who is not in sudoers, once it has asked for the password.
cat >"$scratch/bin/sudo" <<'END'
#!/bin/sh
echo "[sudo] password for $(id -un):" >&2
echo "$(id -un) is not in the sudoers file." >&2
echo asked >>"$(dirname "$0")/../sudo-asked"
exit 1
END
chmod +x "$scratch/bin/dpkg-query" "$scratch/bin/cmake" "$scratch/bin/sudo" "$scratch/bin/update-rc.d"

# ./run's function $1 with the other arguments, in a shell of its own, since a caller's || would keep errexit
# from acting inside it. policy-rc.d, the rc folders and apt's locks, too, are the scratch folder's.
stand_ins='source ./run && as_root() { "$@"; } && policy_rc=$PWD/../sbin/policy-rc.d && rc_folders=$PWD/../etc &&
    apt_locks=("$PWD"/../lock/*) && "$@"'
run() (
    cd "$checkout"
    PATH=$scratch/bin:$PATH exec bash -c "$stand_ins" run "$@"
)

install() {
    run apt_install "$@"
}

# ./run build as someone who is not root: root's tests run it as nobody.
build_as_user() {
    local user=()
    ((EUID != 0)) || user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod -R a+rwX "$scratch"
    (cd "$checkout" && PATH=$scratch/bin:$PATH "${user[@]}" bash -c 'source ./run &&
        policy_rc=$PWD/../sbin/policy-rc.d && main build')
}

fail() {
    echo "packages: $*" >&2
    exit 1
}

# Waits up to 30 s for the command $1 to succeed, and fails with $2 and the file $3 if it does not.
await() {
    local tries
    for ((tries = 0; tries < 300; ++tries)); do
        ! eval "$1" || return 0
        sleep 0.1
    done
    fail "$2${3:+: $(cat "$3")}"
}

# Starts a command in the background in a process group of its own, as a terminal would, with its output in
# the file $1; $! is its process.
start() {
    set -m
    "${@:2}" >"$1" 2>&1 &
    set +m
    groups+=($!)
}

install good >"$scratch/out" 2>"$scratch/err" || fail "a good install failed"
[[ ! -s $scratch/out && ! -s $scratch/err ]] || fail "a good install printed: $(cat "$scratch"/out "$scratch"/err)"
grep -q 'Reading database' "$checkout/build/packages.log" || fail "the log lacks apt's progress"
[[ ! -e $scratch/sbin/policy-rc.d ]] || fail "policy-rc.d outlived the install"

# Whether slapd would start with the next boot.
slapd_boots() {
    compgen -G "$scratch/etc/rc[2-5].d/S*slapd" >/dev/null
}

if install slapd broken >"$scratch/out" 2>"$scratch/err"; then fail "a failed install succeeded"; fi
! slapd_boots || fail "a failed install left slapd to start at boot"
[[ ! -s $scratch/out ]] || fail "a failed install printed: $(cat "$scratch/out")"
grep -q '^W: Some index files failed to download' "$scratch/err" || fail "update's warning did not show"
grep -qx 'E: Unable to locate package broken' "$scratch/err" || fail "apt's error did not show"
grep -q 'build/packages.log' "$scratch/err" || fail "the failure did not name the log"
[[ $(wc -l <"$scratch/err") == 3 ]] || fail "a failed install printed more: $(cat "$scratch/err")"

# In a process group of its own, as a terminal would start it.
set -m
run main test >"$scratch/out" 2>&1 &
runner=$!
set +m
while [[ ! -e $scratch/dpkg-runs ]] && kill -0 "$runner" 2>/dev/null; do sleep 0.1; done
kill -INT -- -"$runner"
await 'grep -q "^Stopping once apt has finished" "$scratch/out"' "a Ctrl-C during the install said" "$scratch/out"
touch "$scratch/dpkg-may-finish"
status=0
wait "$runner" || status=$?
((status == 130)) || fail "a Ctrl-C during the install ended ./run with $status: $(cat "$scratch/out")"
[[ ! -e $scratch/cmake.log ]] || fail "./run went on after a Ctrl-C: cmake $(cat "$scratch/cmake.log")"
grep -q '^Setting up.* g++ ' "$checkout/build/packages.log" || fail "a Ctrl-C kept apt from finishing"
! slapd_boots || fail "a Ctrl-C during the install left slapd to start at boot"

# A hangup or a TERM to the run stops it as a Ctrl-C does, with the signal's status. TERM stops apt too.
for signal in HUP TERM; do
    rm -f "$scratch"/waits-*
    # The run's own shell, which the signal would stop at once.
    set -m
    (cd "$checkout" && PATH=$scratch/bin:$PATH exec bash -c "$stand_ins" run need waits slapd) >"$scratch/out" 2>&1 &
    set +m
    runner=$!
    groups+=("$runner")
    await '[[ -e $scratch/waits-runs ]]' "an install did not begin" "$scratch/out"
    kill -"$signal" -- -"$runner"
    await 'grep -q "^Stopping once apt has finished" "$scratch/out"' "a $signal during the install said" "$scratch/out"
    [[ $signal == TERM ]] || kill -0 "$runner" 2>/dev/null ||
        fail "a $signal ended ./run before apt: $(cat "$scratch/out")"
    touch "$scratch/waits-may-finish"
    status=0
    wait "$runner" || status=$?
    ((status == 128 + $(kill -l "$signal"))) || fail "a $signal during the install ended ./run with $status"
    [[ $signal == TERM ]] || grep -q '^Setting up.* waits ' "$checkout/build/packages.log" ||
        fail "a $signal kept apt from finishing"
    [[ ! -e $scratch/sbin/policy-rc.d ]] || fail "a $signal during the install left policy-rc.d"
    ! slapd_boots || fail "a $signal during the install left slapd to start at boot"
done

# The TERM stopped apt before dpkg configured slapd, which enabled it at boot as dpkg went on later. The next
# run keeps it down without apt.
for level in 2 3 4 5; do mv "$scratch/etc/rc$level.d/K01slapd" "$scratch/etc/rc$level.d/S01slapd"; done
echo slapd >"$scratch/installed"
rm "$scratch/apt-calls" "$scratch/update-rc.d-calls"
run need slapd >"$scratch/out" 2>&1 || fail "keeping slapd down failed: $(cat "$scratch/out")"
! slapd_boots || fail "slapd, left to start at boot, still does"
[[ $(cat "$scratch/out") == "Keeping slapd, which the tests start themselves, from starting at boot" ]] ||
    fail "keeping slapd down said: $(cat "$scratch/out")"
run need slapd >"$scratch/out" 2>&1 && [[ ! -s $scratch/out && $(wc -l <"$scratch/update-rc.d-calls") == 1 ]] ||
    fail "a slapd that does not start at boot led to: $(cat "$scratch/out")"
[[ ! -e $scratch/apt-calls ]] || fail "keeping slapd down ran apt-get $(cat "$scratch/apt-calls")"

# A slapd that the machine's owner enabled is theirs, whatever ./run installs.
for level in 2 3 4 5; do mv "$scratch/etc/rc$level.d/K01slapd" "$scratch/etc/rc$level.d/S01slapd"; done
rm "$scratch/update-rc.d-calls"
run need slapd >"$scratch/out" 2>&1 && [[ ! -s $scratch/out ]] || fail "the owner's slapd led to: $(cat "$scratch/out")"
install good || fail "an install beside the owner's slapd failed"
slapd_boots && [[ ! -e $scratch/update-rc.d-calls ]] || fail "the owner's slapd was kept from starting at boot"
for level in 2 3 4 5; do mv "$scratch/etc/rc$level.d/S01slapd" "$scratch/etc/rc$level.d/K01slapd"; done

# Two runs at once, in two checkouts: the second waits for the first's install, and then for the lists'
# lock, which the test holds; it says for what, and goes on. policy-rc.d stays while either installs.
start "$scratch/first" run apt_install held
first=$!
await '[[ -e $scratch/held-runs ]]' "the first run did not install" "$scratch/first"
start /dev/null flock "$scratch/lock/lists" \
    sh -c ': >"$1/lists-held" && until [ -e "$1/lists-may-go" ]; do sleep 0.1; done' sh "$scratch"
await '[[ -e $scratch/lists-held ]]' "the test could not hold the lists' lock"
other="$scratch/another checkout"
mkdir "$other"
cp "$source/run" "$other/run"
checkout=$other start "$scratch/second" run apt_install good
second=$!
await 'grep -q "^Waiting for .* ([0-9]*), which holds .*/lock/frontend$" "$scratch/second"' \
    "the second run, while the first installed, said" "$scratch/second"
# What another process installs while ./run waits for it is not denied its daemons.
[[ -e $scratch/sbin/policy-rc.d ]] || fail "the first run installed without policy-rc.d"
echo good >"$scratch/installed"
checkout=$other run need good >"$scratch/out" 2>&1 || fail "a run that installs nothing failed: $(cat "$scratch/out")"
: >"$scratch/installed"
[[ -e $scratch/sbin/policy-rc.d ]] || fail "a run that installs nothing removed the policy-rc.d of one that installs"
touch "$scratch/held-may-finish"
wait "$first" || fail "the first of two runs failed: $(cat "$scratch/first")"
await 'grep -q "^Waiting for .* ([0-9]*), which holds .*/lock/lists$" "$scratch/second"' \
    "the second run, while the lists were locked, said" "$scratch/second"
[[ ! -e $scratch/sbin/policy-rc.d ]] || fail "a run that waits for apt's locks put policy-rc.d in place"
touch "$scratch/lists-may-go"
wait "$second" || fail "the second of two runs failed: $(cat "$scratch/second")"
[[ $(wc -l <"$scratch/second") == 2 && ! -s $scratch/first ]] ||
    fail "two runs at once printed: $(cat "$scratch/first" "$scratch/second")"
[[ ! -e $scratch/sbin/policy-rc.d ]] || fail "policy-rc.d outlived two runs"
[[ ! -e $scratch/unguarded ]] || fail "apt-get installed without policy-rc.d: $(cat "$scratch/unguarded")"

# While another process holds dpkg's lock, as an unattended upgrade does, a run that must install waits
# without policy-rc.d, and installs with it once the lock is free.
rm -f "$scratch/lists-may-go" "$scratch/lists-held"
start /dev/null flock "$scratch/lock/frontend" \
    sh -c ': >"$1/lists-held" && until [ -e "$1/lists-may-go" ]; do sleep 0.1; done' sh "$scratch"
await '[[ -e $scratch/lists-held ]]' "the test could not hold dpkg's lock"
start "$scratch/out" run apt_install good
runner=$!
await 'grep -q "^Waiting for flock ([0-9]*), which holds .*/lock/frontend$" "$scratch/out"' \
    "a run, while another held dpkg's lock, said" "$scratch/out"
[[ ! -e $scratch/sbin/policy-rc.d ]] || fail "policy-rc.d was in place while another process held dpkg's lock"
touch "$scratch/lists-may-go"
wait "$runner" || fail "a run that waited for dpkg's lock failed: $(cat "$scratch/out")"
[[ ! -e $scratch/sbin/policy-rc.d && ! -e $scratch/unguarded ]] ||
    fail "a run that waited for dpkg's lock installed without policy-rc.d, or left it"

# A run killed while it installs leaves its policy-rc.d. The next run, which installs nothing, removes it;
# one of other text it leaves.
rm -f "$scratch/held-runs" "$scratch/held-may-finish"
start /dev/null run apt_install held
runner=$!
await '[[ -e $scratch/held-runs ]]' "the run to be killed did not install"
kill -KILL -- -"$runner"
wait "$runner" 2>/dev/null || :
[[ -e $scratch/sbin/policy-rc.d ]] || fail "a killed run left no policy-rc.d to remove"
echo good >"$scratch/installed"
run need good >"$scratch/out" 2>&1 || fail "a run after a killed one failed: $(cat "$scratch/out")"
[[ ! -e $scratch/sbin/policy-rc.d ]] || fail "the policy-rc.d of a killed run stayed"
grep -q '^Removing the .*policy-rc.d that a run of ./run, stopped while it installed, left$' "$scratch/out" ||
    fail "removing a killed run's policy-rc.d said: $(cat "$scratch/out")"
printf '#!/bin/sh\nexit 101\n' >"$scratch/sbin/policy-rc.d"
run need good >"$scratch/out" 2>&1 && [[ -e $scratch/sbin/policy-rc.d && ! -s $scratch/out ]] ||
    fail "a policy-rc.d of other text was touched: $(cat "$scratch/out")"
rm "$scratch/sbin/policy-rc.d"
: >"$scratch/installed"

# The machine's own policy-rc.d is the machine's.
printf '#!/bin/sh\n# The machine'"'"'s own\nexit 101\n' >"$scratch/sbin/policy-rc.d"
chmod +x "$scratch/sbin/policy-rc.d"
cp -p "$scratch/sbin/policy-rc.d" "$scratch/own-policy-rc.d"
install good || fail "an install beside the machine's policy-rc.d failed"
[[ $(stat -c %Y%a "$scratch/sbin/policy-rc.d") == $(stat -c %Y%a "$scratch/own-policy-rc.d") ]] &&
    cmp -s "$scratch/sbin/policy-rc.d" "$scratch/own-policy-rc.d" || fail "the machine's policy-rc.d was touched"
rm "$scratch/sbin/policy-rc.d"

if build_as_user >"$scratch/out" 2>"$scratch/err"; then fail "./run built without the packages that it needs"; fi
[[ $(wc -l <"$scratch/sudo-asked") == 1 ]] || fail "sudo asked $(wc -l <"$scratch/sudo-asked") times"
[[ $(wc -l <"$scratch/err") == 4 && ! -e $scratch/cmake.log ]] || fail "a refused sudo led to: $(cat "$scratch/err")"
PATH=$scratch/bin:$PATH bash -c "$(tail -n 1 "$scratch/err")" >"$scratch/out" 2>&1 || fail "the line to paste failed"
packages=$(bash -c 'source "$1" && echo "${build_packages[*]}"' run "$checkout/run")
grep -qx "Setting up install -y --no-install-recommends $packages" "$scratch/out" ||
    fail "the line to paste installs: $(cat "$scratch/out")"
# A bad argument is refused at once, in one line that names what is allowed, before any install or build.
mkdir -p "$checkout/fuzz"
cp "$source"/fuzz/*.cpp "$checkout/fuzz"
rm -f "$scratch/apt-calls" "$scratch/cmake.log"
while IFS='|' read -r arguments expected; do
    status=0
    # The arguments are words, split as a shell splits them.
    run main $arguments >"$scratch/out" 2>&1 || status=$?
    [[ $status == 2 && $(cat "$scratch/out") == "./run: $expected" ]] ||
        fail "./run $arguments exits with $status and says: $(cat "$scratch/out")"
    [[ ! -e $scratch/apt-calls && ! -e $scratch/cmake.log ]] || fail "./run $arguments installed or built first"
done <<END
test bogus|no preset bogus: the presets are release asan tsan
test asan release|test takes one preset
fuzz abc crl|fuzz takes seconds as a positive whole number, not abc
fuzz 0|fuzz takes seconds as a positive whole number, not 0
fuzz 5 nosuchtarget|no fuzz target nosuchtarget: the targets are $(basename -s .cpp "$source"/fuzz/*.cpp | xargs)
build release|build takes no argument
example here|example takes no argument
lint nosuchfile|lint: no file or folder nosuchfile
END

echo "packages: apt prints its errors alone, and only when the install fails; a signal stops ./run once apt has finished;"
echo "packages: the slapd of ./run never starts at boot, and the owner's is left as it is;"
echo "packages: two runs at once wait for apt's locks and share policy-rc.d, which is put in place only once"
echo "packages: the locks are free, and which a killed run left the next removes; sudo asks once; a bad"
echo "packages: argument is refused before any work"
