#!/bin/sh
# Compiles, and then names the source and build folders in the compiler's depfile by paths relative to the
# build folder, from which Ninja reads it. Ninja's reading of a depfile stops a path at a character that the
# compiler leaves unescaped there, such as a quote, and a header path cut short names no file: every object
# would be rebuilt at each build.
# usage: relative-depfile.sh <source folder> <build folder> <source folder from the build folder> compiler...
sources=$1 build=$2 relative=$3
shift 3
depfile=
previous=
for argument; do
    [ "$previous" != -MF ] || depfile=$argument
    previous=$argument
done
"$@" || exit
[ -z "$depfile" ] || [ ! -f "$depfile" ] ||
    SOURCES=$sources BUILD=$build RELATIVE=$relative perl -pi -e '
        BEGIN {
            # As the compiler writes a path in a depfile.
            sub escaped { my $path = shift; $path =~ s/([ #])/\\$1/g; $path =~ s/\$/\$\$/g; return $path }
            ($build, $sources) = (escaped($ENV{BUILD}) . "/", escaped($ENV{SOURCES}) . "/");
        }
        s/\Q$build\E//g;
        s/\Q$sources\E/$ENV{RELATIVE}\//g;' "$depfile"
