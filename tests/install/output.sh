#!/usr/bin/env bash
# Runs ./run test on a small project, from a folder with a space in its name. A passing run should print a
# few lines and end with ctest's closing line, and on a terminal show how far the build is; a failing one
# each failure with its output and the command that reruns it, and nothing of what passed; an interrupted one
# leave no scratch folder.
set -euo pipefail
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
project="$scratch/a project"
mkdir -p "$scratch/bin" "$project"
cp "$source/run" "$project/run"
cd "$project"

# Every package is there already. The checks of ./run lint only say what they check.
printf '#!/bin/sh\necho installed\n' >"$scratch/bin/dpkg-query"
printf '#!/bin/sh\necho "$0 $*" >>"%s"\n' "$scratch/checked" >"$scratch/bin/clang-format"
cp "$scratch/bin/clang-format" "$scratch/bin/clang-tidy"
chmod +x "$scratch/bin/dpkg-query" "$scratch/bin/clang-format" "$scratch/bin/clang-tidy"

cat >CMakeLists.txt <<'END'
cmake_minimum_required(VERSION 3.21)
project(small LANGUAGES CXX)
enable_testing()
file(GLOB sources CONFIGURE_DEPENDS *.cpp)
add_executable(small ${sources})
add_test(NAME Small.Passes COMMAND small)
if(EXISTS ${CMAKE_SOURCE_DIR}/failing)
    add_test(NAME Small.Fails COMMAND small the reason why)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/holding)
    find_package(GTest REQUIRED)
    add_executable(holds holding/holds.cpp)
    target_link_libraries(holds PRIVATE GTest::gtest_main)
    target_compile_definitions(holds PRIVATE HELD="${CMAKE_SOURCE_DIR}/held")
    add_test(NAME Small.HoldsAFolder COMMAND holds)
endif()
END
cat >CMakePresets.json <<'END'
{
  "version": 3,
  "configurePresets": [{"name": "release", "generator": "Ninja", "binaryDir": "${sourceDir}/build/release",
                        "cacheVariables": {"CMAKE_EXPORT_COMPILE_COMMANDS": "ON"}}],
  "testPresets": [{"name": "release", "configurePreset": "release", "output": {"outputOnFailure": true}}]
}
END
cat >small.cpp <<'END'
#include <iostream>
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        std::cout << argv[i] << (i + 1 < argc ? ' ' : '\n');
    return argc > 1;
}
END

fail() {
    echo "output: $*" >&2
    exit 1
}

# Prints what ./run test printed, and says whether it passed.
run_test() {
    PATH=$scratch/bin:$PATH ./run test >"$scratch/out" 2>&1
}

run_test || fail "a passing run failed: $(cat "$scratch/out")"
[[ $(wc -l <"$scratch/out") == 4 && $(tail -n 1 "$scratch/out") == "100% tests passed, 0 tests failed out of 1" ]] ||
    fail "a passing run printed: $(cat "$scratch/out")"
grep -q '^Building release \.\.\. [0-9]* s$' "$scratch/out" || fail "a passing run did not say how long it built"

# On a terminal, the build shows how far it is.
touch small.cpp
script -qefc "PATH=$scratch/bin:\$PATH ./run test" /dev/null >"$scratch/out" 2>&1 || fail "a run on a terminal failed"
grep -aq $'\rBuilding release \.\.\. 2/2\r' "$scratch/out" && grep -aq $'\rBuilding release \.\.\. \e\[K[0-9]* s\r$' "$scratch/out" ||
    fail "on a terminal, the build showed: $(od -c "$scratch/out" | head -n 20)"

# ./run lint says each check as it starts.
PATH=$scratch/bin:$PATH ./run lint small.cpp >"$scratch/out" 2>&1 || fail "lint failed: $(cat "$scratch/out")"
[[ $(cat "$scratch/out") == "Checking the format with clang-format
Checking the code with clang-tidy, $(nproc) processes at a time
clang-tidy small.cpp
lint: clean" ]] || fail "lint said: $(cat "$scratch/out")"
grep -q '/clang-tidy .*small.cpp' "$scratch/checked" || fail "lint did not run clang-tidy: $(cat "$scratch/checked")"

touch failing
if run_test; then fail "a failing run passed"; fi
rerun=$(grep -x "    ctest --preset release -R '^Small\[.\]Fails\$'" "$scratch/out") ||
    fail "a failing run named no command to rerun it: $(cat "$scratch/out")"
grep -qx 'the reason why' "$scratch/out" || fail "a failing run hid the failure's output: $(cat "$scratch/out")"
if grep -q 'Small\.Passes\|Start\|Re-checking' "$scratch/out"; then fail "a failing run printed more: $(cat "$scratch/out")"; fi
[[ $(tail -n 1 "$scratch/out") == "50% tests passed, 1 tests failed out of 2" ]] ||
    fail "a failing run did not end with ctest's closing line: $(cat "$scratch/out")"
eval "$rerun" >"$scratch/rerun" 2>&1 && fail "the command that reruns a failure passed"
grep -q '0% tests passed, 1 tests failed out of 1' "$scratch/rerun" || fail "the rerun ran: $(cat "$scratch/rerun")"

echo 'int broken(' >broken.cpp
if run_test; then fail "a failing build passed"; fi
grep -q 'broken.cpp:1:.*error' "$scratch/out" || fail "a failing build hid the error: $(cat "$scratch/out")"
grep -qx 'Rerun it with: cmake --build build/release --target all' "$scratch/out" ||
    fail "a failing build named no command to rerun it: $(cat "$scratch/out")"
if grep -q '^\[[0-9]*/[0-9]*\]' "$scratch/out"; then fail "a failing build showed its progress: $(cat "$scratch/out")"; fi
# Interrupted as a terminal interrupts it, while a test holds a scratch folder such as the tests' support
# makes, ./run test leaves no folder behind.
rm broken.cpp failing
mkdir holding
cat >holding/holds.cpp <<'END'
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

TEST(Small, HoldsAFolder) {
    std::string folder = testing::TempDir() + "vexzrt-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder.data()));
    std::ofstream(folder + "/signer.key") << "a secret\n";
    std::ofstream(HELD) << folder;
    sleep(60);
}
END
set -m
PATH=$scratch/bin:$PATH ./run test >"$scratch/out" 2>&1 &
runner=$!
set +m
for ((tries = 0; tries < 600; ++tries)); do [[ ! -s held ]] || break; sleep 0.1; done
[[ -s held ]] || fail "the test that holds a folder did not run: $(cat "$scratch/out")"
kill -INT -- -"$runner"
wait "$runner" && fail "an interrupted run passed"
if [[ -e $(cat held) ]]; then
    rm -rf "$(cat held)"
    fail "an interrupted run left the scratch folder $(cat held)"
fi

echo "output: a passing run prints four lines, a failing one its failures and how to rerun them, an interrupted"
echo "output: one leaves no scratch folder"
