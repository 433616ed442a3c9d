#!/bin/bash
# check_books.sh OUTPUT_FOLDER: reads the books assemble_test wrote.
exec python3 "$(dirname "$0")/check_books.py" "$@"
