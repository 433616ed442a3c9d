#!/bin/bash
# check_writer.sh OUTPUT_FOLDER: judges every NAME.pdf that a writer test left
# there by the checks in NAME.args and, if there is one, NAME.extras (one argument a
# line), with the shared checker.
# Fails when any check fails or when there is nothing to check.
set -u
out=$1
here=$(cd "$(dirname "$0")" && pwd)
checker=$here/../common/check_pdf.sh
cd "$out" || exit 1
status=0
count=0
for args in *.args; do
    [ -e "$args" ] || break
    name=${args%.args}
    mapfile -t checks < "$args"
    extras=()
    [ -f "$name.extras" ] && mapfile -t extras < "$name.extras"
    if bash "$checker" "$name.pdf" "${checks[@]}" "${extras[@]}"; then
        echo "ok   $name.pdf"
    else
        status=1
    fi
    count=$((count + 1))
done
if [ "$count" -eq 0 ]; then
    echo "no PDFs to check in $out"
    exit 1
fi
exit $status
