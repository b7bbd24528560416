#!/usr/bin/env bash
# count_globals.sh PROGRAM [LIMIT]: lists the game's mutable objects at file
# or namespace scope (namespace bb, in the writable data of the linked
# program: .data, .bss and their thread-local kin) and fails when there are
# more than LIMIT (default 12). Constant tables (.rodata, .data.rel.ro) and
# function-local statics are not counted; neither is what the libraries keep.
set -u
program=$1 limit=${2:-12}
[ -f "$program" ] || { echo "count_globals: no program at $program" >&2; exit 2; }
list=$(nm -f sysv "$program" |
    awk -F'|' '{ gsub(/ /, "", $1); gsub(/ /, "", $7);
                 if ($7 == ".data" || $7 == ".bss" || $7 == ".tdata" || $7 == ".tbss") print $1 }' |
    sed 's/\.lto_priv\.[0-9]*$//; s/\.[0-9]*$//' | c++filt |
    grep -E '^bb::' | sed 's/(anonymous namespace)/{anonymous}/' |
    grep -vE '\)( const)?::|guard variable|vtable|typeinfo' | sort -u)
count=$(printf '%s' "$list" | grep -c . || true)
printf '%s\n' "$list" | sed '/^$/d; s/^/  /'
echo "$count mutable objects at file or namespace scope (at most $limit)"
[ "$count" -le "$limit" ]
