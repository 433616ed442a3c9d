#!/bin/bash
# check_scaling.sh OUTPUT_FOLDER SOURCE_FOLDER: reads the PDFs of the resolution limit.
exec python3 "$(dirname "$0")/check_scaling.py" "$@"
