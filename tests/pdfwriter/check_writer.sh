#!/bin/bash
# check_writer.sh OUTPUT_FOLDER: judges every NAME.pdf that a writer test left
# there by the checks in NAME.args (one argument a line), with the shared checker,
# and by those in NAME.extras, if there is one, with check_writer_extras.sh.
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
    passed=1
    bash "$checker" "$name.pdf" "${checks[@]}" || passed=0
    if [ -f "$name.extras" ]; then
        mapfile -t extras < "$name.extras"
        bash "$here/check_writer_extras.sh" "$name.pdf" "${extras[@]}" || passed=0
    fi
    if [ "$passed" = 1 ]; then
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
