#!/usr/bin/env bash
# Installs the release build, moves it, and builds the README's program against it in each documented way.
# Then builds the core alone, with the back ends' dependencies out of reach.
set -euo pipefail
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

sed -n '/^```cpp$/,/^```$/{/^```/d;p}' "$source/README.md" >program.cpp
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -subj /CN=Installed -outform DER -out root.der 2>/dev/null

# The signature check needs the crypto back end, which the library has to find beside itself.
runs() {
    "$1" root.der | grep -x 'CN=Installed is self-signed' >/dev/null
    echo "install: $2"
}

cmake --install "$source/build/release" --prefix elsewhere >/dev/null
mv elsewhere prefix
libdir=$(dirname "$(find "$scratch/prefix" -name libvex7zrt.so)")
diff <(ls "$source/build/release/lib") <(basename -a "$libdir"/*.so)

cmake -S "$source/tests/install" -B application -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix" \
    -DPROGRAM="$scratch/program.cpp" >/dev/null
cmake --build application >/dev/null
runs application/application "find_package works"

read -ra flags < <(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs vexzrt)
g++ -std=c++17 -Wall -Wextra -Werror program.cpp "${flags[@]}" -Wl,-rpath,"$libdir" -o program
runs ./program "pkg-config works"

cmake -S "$source" -B core -G Ninja -DCMAKE_BUILD_TYPE=None --no-warn-unused-cli \
    -DVEX_BACKEND_{CRYPTO,KEYDB,VALIDATOR,PKCS11,LDAP}=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_{OpenSSL,SQLite3,PkgConfig,GTest,benchmark}=ON >/dev/null
cmake --build core >/dev/null
if ldd core/lib/libvex7zrt.so | grep -E 'crypto|sqlite|ldap|p11|not found'; then exit 1; fi
echo "install: the core builds alone"
