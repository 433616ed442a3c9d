#!/bin/bash
# check_writer.sh OUTPUT_FOLDER: judges every NAME.pdf that pdf_writer_test left
# there by the checks in NAME.args (one argument a line), with the shared checker.
# Fails when any check fails or when there is nothing to check.
set -u
out=$1
checker=$(cd "$(dirname "$0")/../common" && pwd)/check_pdf.sh
cd "$out" || exit 1
status=0
count=0
for args in *.args; do
    [ -e "$args" ] || break
    name=${args%.args}
    mapfile -t checks < "$args"
    if bash "$checker" "$name.pdf" "${checks[@]}"; then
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
