#!/bin/bash
# check_static.sh EXE PREFIX
# The program must run from a copied folder: every DLL it imports is one that Windows
# itself ships (found in the prefix's system32), none from the compiler's runtime.
set -u
exe=${1:?exe}
system32=${2:?wine prefix}/drive_c/windows/system32
[ -d "$system32" ] || { echo "no system32 at $system32" >&2; exit 1; }
mapfile -t dlls < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
[ ${#dlls[@]} -gt 0 ] || { echo "no imports read from $exe" >&2; exit 1; }
status=0
for dll in "${dlls[@]}"; do
    case "${dll,,}" in
    lib*.dll) echo "compiler runtime import: $dll"; status=1; continue ;;
    esac
    if ! ls "$system32" | grep -qix -- "$dll"; then
        echo "not a Windows DLL: $dll"
        status=1
    fi
done
echo "imports: ${dlls[*]}"
exit $status
