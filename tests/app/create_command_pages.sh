#!/bin/bash
# The PDFs that successful Creates wrote, judged by the independent readers: sound
# structure and one page for each entry; from the folder over 300 characters long,
# the JPEG's bytes as they were; the TIFFs whose directories link back, each page once
# in order.
set -u
out="$QW_BINARY_DIR/testout/create_command_test"
pdf="$out/WritesOnePagePerEntryAndProposesThePathNextTime/report.pdf"
[ -f "$pdf" ] || { echo "no PDF at $pdf" >&2; exit 1; }
status=0
bash "$QW_SOURCE_DIR/tests/common/check_pdf.sh" "$pdf" --pages 3 || status=1
# The TIFFs that link back: each page once, in order, as its grey shows it.
chains="$out/TiffsThatLinkBackGiveEachPageOnce"
[ -f "$chains/chains.pdf" ] && [ -f "$chains/pages.txt" ] || { echo "no PDF of the chains" >&2; exit 1; }
pixels=()
page=0
while read -r colour; do
    page=$((page + 1))
    pixels+=(--pixel "$page" 297 421 "$colour" 6)
done <"$chains/pages.txt"
bash "$QW_SOURCE_DIR/tests/common/check_pdf.sh" "$chains/chains.pdf" --pages "$page" "${pixels[@]}" ||
    status=1
long=$(find "$out/LongFolderDroppedGetsItsPagesAndThePdfInside" -name album.pdf)
[ -n "$long" ] && [ ${#long} -gt 300 ] || { echo "no PDF in the long folder" >&2; exit 1; }
bash "$QW_SOURCE_DIR/tests/common/check_pdf.sh" "$long" --pages 2 \
    --extract 0 "$QW_SOURCE_DIR/tests/pdf/fixtures/blue.jpg" || status=1
exit $status
