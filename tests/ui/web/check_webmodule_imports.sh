#!/bin/sh
# The browser module binds what it takes from the program (everything its own libraries do
# not define) to the symbols the program exports when it is loaded. A symbol the program does
# not hold would make the module fail to load, and the dictionary go without its browser;
# this finds it at build time.
#   check_webmodule_imports.sh <module> <program>
set -u
module=$1 program=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kesto-imports.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

# Undefined names, without the version a system library gives some of them.
nm -D --undefined-only "$module" | awk '$1 == "U" { sub(/@.*/, "", $2); print $2 }' | sort -u >"$scratch/wanted"
libraries=$(ldd "$module" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
if [ -z "$libraries" ]; then
    echo "FAIL: ldd names no library of $module"
    exit 1
fi
for library in $libraries; do
    nm -D --defined-only "$library" | awk '{ sub(/@.*/, "", $3); print $3 }'
done | sort -u >"$scratch/libraries"
comm -23 "$scratch/wanted" "$scratch/libraries" >"$scratch/imports"
nm -D --defined-only "$program" | awk '{ print $3 }' | sort -u >"$scratch/exports"
count=$(wc -l <"$scratch/imports")
if [ "$count" -eq 0 ]; then
    echo "FAIL: the module takes nothing from the program; is $module one of its modules?"
    exit 1
fi
missing=$(comm -23 "$scratch/imports" "$scratch/exports")
if [ -n "$missing" ]; then
    echo "FAIL: the program does not export what the module takes from it:"
    echo "$missing" | c++filt
    exit 1
fi
echo "ok:   the program exports all $count symbols $(basename "$module") takes from it"
