#!/bin/bash
# check_assembly.sh OUTPUT_FOLDER FIXTURE_FOLDER: reads the PDFs assemble_test wrote.
exec python3 "$(dirname "$0")/check_assembly.py" "$@"
