#!/bin/bash
# check_pngsuite.sh OUTPUT_FOLDER: reads the PDFs pngsuite_test wrote.
exec python3 "$(dirname "$0")/check_pngsuite.py" "$@"
