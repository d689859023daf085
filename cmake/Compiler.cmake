# The settings that every target shares.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# The library and its back ends find each other in their own folder, in the build tree as where they are
# installed. So what ships is built with the RUNPATH that it is installed with: one that the install
# rewrote would be padded with empty entries, which the loader reads as the working folder. Programs and
# test doubles, which are not installed, find the library from their own folder.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH $ORIGIN)

add_compile_options(
    -Wall -Wextra -Wpedantic -Wshadow -Wformat=2
    $<$<BOOL:${VEX_WARNINGS_ARE_ERRORS}>:-Werror>
    -fstack-protector-strong
    # Exceptions and traces name their source file; the folder it was built in is nobody's business.
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=
    # A "unique" symbol would keep dlclose from ever unloading the library.
    "$<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique;-fno-semantic-interposition;-fno-plt>")
add_link_options(LINKER:-z,relro,-z,now LINKER:--as-needed)
