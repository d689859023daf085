#!/usr/bin/env bash
# Installs the release build from a clone, moves it, and builds the README's program against it in each way
# that the README gives, by the README's own lines and CMakeLists.txt, which must work as written. Runs the
# program on DER, on PEM, on a broken file, on none and on a folder, and beside planted libraries. Then
# builds the core alone, with the back ends' dependencies out of reach, twice from a path with a quote.
set -euo pipefail
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
# The README installs in the home folder.
export HOME=$scratch

# The README's shell lines that begin with $1.
readme() {
    grep "^    $1" "$source/README.md" | sed 's/^    //'
}

sed -n '/^```cpp$/,/^```$/{/^```/d;p}' "$source/README.md" >program.cpp
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -subj /CN=Installed -outform DER -out installed.der 2>/dev/null

fail() {
    echo "install: $*" >&2
    exit 1
}

# The signature check needs the crypto back end, which the library has to find beside itself.
runs() {
    "$1" installed.der | grep -x 'CN=Installed is self-signed' >/dev/null || fail "$2 does not work"
    echo "install: $2 works"
}

# The loader reads an empty or a relative RUNPATH entry from the working folder, where anyone may have left
# a library of the name it looks for. So each entry is $ORIGIN, beneath it, or an absolute folder.
runpaths_sound() {
    local file
    for file; do
        readelf -h "$file" >/dev/null 2>&1 || continue
        readelf -d "$file" | sed -n 's/.*(R\(UN\)\?PATH).*\[\(.*\)\]$/\2/p' |
            awk -F: -v file="$file" '{
                for (i = 1; i <= NF; ++i)
                    if ($i !~ /^\// && $i !~ /^\$(ORIGIN|\{ORIGIN\})(\/|$)/) {
                        print "install: " file " has the RUNPATH " $0 > "/dev/stderr"
                        exit 1
                    }
            }' || return 1
    done
}

# The README installs from the clone, which may be in the home folder under any name, as ~/zrt here, and
# nothing installed may name the prefix: so it is installed from one home and used from another.
mkdir -p before/zrt
git init -q before/zrt
ln -s "$source/build" before/zrt/build
echo /build >>before/zrt/.git/info/exclude
(cd before/zrt && HOME=$scratch/before bash -euc "$(readme 'cmake --install ')") >/dev/null
[[ -z $(git -C before/zrt status --porcelain --untracked-files=all) ]] ||
    fail "the README's install puts files into a clone at ~/zrt: $(git -C before/zrt status --short | head -n 3)"
mv before/.local .local
diff <(ls "$source/build/release/lib") <(basename -a .local/lib/*.so)
mapfile -d '' built < <(find "$source/build/release" -path '*/CMakeFiles' -prune -o -type f -print0)
runpaths_sound "${built[@]}" .local/lib/* || fail "a RUNPATH looks in the working folder"

# The README's first line, at the top of a clone.
mkdir clone
ln -s "$source/inc" "$source/build" clone
cp program.cpp clone
(cd clone && bash -euc "$(readme 'g++ .* -Iinc ')")
runs clone/program "the build tree's library"

# Run from a folder that holds libraries of the names that the back ends load, a program still loads the
# system's: the README's for libcrypto, the example for SQLite.
mkdir planted
for name in libcrypto.so.3 libsqlite3.so.0; do
    echo '#include <cstdio>
          __attribute__((constructor)) static void planted() { std::fputs("planted\n", stderr); }' |
        g++ -shared -fPIC -x c++ - -o "planted/$name"
done
(cd planted && LD_DEBUG=libs ../clone/program ../installed.der >../said 2>../loaded) || :
grep -x 'CN=Installed is self-signed' said >/dev/null && ! grep -E 'trying file=[^/]|planted' loaded ||
    fail "the README's program, run beside a planted libcrypto, says: $(cat said)"
(cd planted && head -c 18 /dev/urandom | base64 | "$source/build/release/examples/lifecycle" "$scratch" >../said 2>&1) ||
    fail "the example, run beside a planted SQLite, says: $(cat said)"
echo "install: a library planted in the working folder is not loaded"

# The example names what keeps it from making its files: a missing folder, a file, a key database that a
# first run left.
while IFS='|' read -r folder expected; do
    status=0
    said=$(echo password | "$source/build/release/examples/lifecycle" "$folder" 2>&1) || status=$?
    [[ $status == 2 && $said == "lifecycle: $expected" ]] || fail "the example in $folder exits with $status and says: $said"
done <<END
missing|missing: No such file or directory
program.cpp|program.cpp: not a folder
$scratch|$scratch/keys.db exists: give a folder without one
END
echo "install: the example names the folder or the file that it cannot use"

# The benchmarks say each as it ends.
"$source/build/release/bench/vex_bench" --benchmark_filter='^(theirDigest/SHA256|utilitySHA256)/64$' --benchmark_repetitions=1 \
    --benchmark_min_time=0.01 2>said >/dev/null || fail "the benchmarks failed: $(cat said)"
[[ $(cat said) == $'measured theirDigest/SHA256/64\nmeasured utilitySHA256/64' ]] ||
    fail "the benchmarks said: $(cat said)"

# The README's program, as every program should, compiles without a warning.
mkdir application
cp program.cpp application
sed -n '/^```cmake$/,/^```$/{/^```/d;p}' "$source/README.md" >application/CMakeLists.txt
(cd application && CXXFLAGS="-Wall -Wextra -Werror" bash -euc "$(readme 'cmake -S ')") >/dev/null
runs application/build/program "find_package"
# CMake's default generator needs a build program, which ./run installs.
make_program=$(sed -n 's/^CMAKE_MAKE_PROGRAM:[A-Z]*=//p' application/build/CMakeCache.txt)
package=$(dpkg-query -S "$(realpath "$make_program")" | sed 's/:.*//')
[[ " $(bash -c 'source "$1" && echo "${build_packages[*]}"' run "$source/run") " == *" $package "* ]] ||
    fail "the README's CMake route needs $package, which ./run does not install"

bash -euc "$(readme 'export PKG_CONFIG_PATH=')
$(readme 'g++ .* \$(pkg-config ')"
runs ./program "pkg-config"

bash -euc "$(readme 'openssl x509 -in /etc/ssl/certs/')"
said=$(readme './program root.der')
[[ $(./program root.der) == "${said#*\# }" ]] || fail "the program says $(./program root.der), not ${said#*\# }"

openssl x509 -inform DER -in root.der -out root.pem
[[ $(./program root.pem 2>&1) == *"root.pem is PEM. Make a DER copy with: openssl x509 -in root.pem -outform DER "* ]] ||
    fail "the program on PEM says: $(./program root.pem 2>&1)"
head -c 100 root.der >broken.der
if ./program broken.der 2>"$scratch/said" || grep -q PEM "$scratch/said" || ! grep -q '^WHAT .*ASN_' "$scratch/said"; then
    fail "the program on a broken file says: $(cat "$scratch/said")"
fi
while IFS='|' read -r file expected; do
    status=0
    said=$(./program ${file:+"$file"} 2>&1) || status=$?
    [[ $status == 2 && $said == "$expected" ]] || fail "the program on '$file' exits with $status and says: $said"
done <<'END'
|usage: ./program certificate.der
missing.der|Cannot read missing.der: No such file or directory
.|Cannot read .: it is a folder
END
echo "install: the program tells DER, PEM, a broken file, a missing one and a folder apart"

# From a checkout whose path holds a quote, which Ninja cannot read in a depfile, a second build does nothing.
core="it's a checkout/build"
mkdir "it's a checkout"
ln -s "$source"/{CMakeLists.txt,cmake,inc,src,backends} "it's a checkout"
cmake -S "it's a checkout" -B "$core" -G Ninja -DCMAKE_BUILD_TYPE=None --no-warn-unused-cli \
    -DVEX_BACKEND_{CRYPTO,KEYDB,VALIDATOR,PKCS11,LDAP}=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_{OpenSSL,SQLite3,PkgConfig,GTest,benchmark}=ON >/dev/null
cmake --build "$core" >/dev/null
if cmake --build "$core" | grep 'Building'; then fail "a second build, in a path with a quote, rebuilt that"; fi
if ldd "$core/lib/libvex7zrt.so" | grep -E 'crypto|sqlite|ldap|p11|not found'; then exit 1; fi
echo "install: the core builds alone, and builds nothing a second time"
