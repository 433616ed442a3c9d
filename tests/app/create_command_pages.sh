#!/bin/bash
# The PDF that a successful Create wrote from its three-entry list, judged by the
# independent readers: sound structure and one page for each entry.
set -u
pdf="$QW_BINARY_DIR/testout/create_command_test/WritesOnePagePerEntryAndProposesThePathNextTime/report.pdf"
[ -f "$pdf" ] || { echo "no PDF at $pdf" >&2; exit 1; }
bash "$QW_SOURCE_DIR/tests/common/check_pdf.sh" "$pdf" --pages 3
