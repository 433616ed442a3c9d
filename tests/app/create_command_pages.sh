#!/bin/bash
# The PDFs that successful Creates wrote, judged by the independent readers: sound
# structure and one page for each entry; from the folder over 300 characters long,
# the JPEG's bytes as they were.
set -u
out="$QW_BINARY_DIR/testout/create_command_test"
pdf="$out/WritesOnePagePerEntryAndProposesThePathNextTime/report.pdf"
[ -f "$pdf" ] || { echo "no PDF at $pdf" >&2; exit 1; }
status=0
bash "$QW_SOURCE_DIR/tests/common/check_pdf.sh" "$pdf" --pages 3 || status=1
long=$(find "$out/LongFolderDroppedGetsItsPagesAndThePdfInside" -name album.pdf)
[ -n "$long" ] && [ ${#long} -gt 300 ] || { echo "no PDF in the long folder" >&2; exit 1; }
bash "$QW_SOURCE_DIR/tests/common/check_pdf.sh" "$long" --pages 2 \
    --extract 0 "$QW_SOURCE_DIR/tests/pdf/fixtures/blue.jpg" || status=1
exit $status
