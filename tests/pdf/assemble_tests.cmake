# Inputs made on the host, shared with the codec test: build/testout/generated.
set(assemble_out ${CMAKE_BINARY_DIR}/testout/assemble_test)
add_test(NAME assemble_inputs_start
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/assemble_inputs.sh start ${CMAKE_BINARY_DIR}/testout/generated)
add_test(NAME assemble_inputs_stop
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/assemble_inputs.sh stop ${CMAKE_BINARY_DIR}/testout/generated)
set_tests_properties(assemble_inputs_start PROPERTIES FIXTURES_SETUP assemble_inputs)
set_tests_properties(assemble_inputs_stop PROPERTIES FIXTURES_CLEANUP assemble_inputs)

quirewick_test(folder_runs_test SOURCES folder_runs_test.cpp LIBS qw_pdf)
quirewick_test(assemble_test SOURCES assemble_test.cpp LIBS qw_pdf
               FIXTURES_SETUP assembled_pdfs)
target_compile_definitions(assemble_test PRIVATE
    QW_ORIENTATION_FIXTURES=L"Z:${CMAKE_SOURCE_DIR}/tests/pdfwriter/fixtures/orientation")
set_property(TEST assemble_test APPEND PROPERTY FIXTURES_REQUIRED assemble_inputs)
file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ DESTINATION ${assemble_out}/fixtures)
quirewick_host_check(assemble_pdf_check SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/check_assembly.sh
                     ARGS ${assemble_out} ${CMAKE_CURRENT_SOURCE_DIR}/fixtures
                     REQUIRES assembled_pdfs)
# Tagged photos, photos turned by hand and a transparent PNG, rendered and compared
# with ImageMagick's view of their sources; a re-encoded page is allowed the blur of its
# colour subsampling.
foreach(check orientation:0.08 orientation_reencoded:0.15 orientation_refused:0.15 on_white:0.05
              turned:0.08 turned_reencoded:0.15)
  string(REPLACE ":" ";" check ${check})
  list(GET check 0 folder)
  list(GET check 1 limit)
  quirewick_host_check(assemble_${folder}_check SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/check_orientation.sh
                       ARGS ${assemble_out}/${folder} ${CMAKE_SOURCE_DIR}/tests ${limit}
                       REQUIRES assembled_pdfs)
endforeach()

# Pictures scaled down to each resolution limit: their pixel sizes, encodings, bytes and
# renders against ImageMagick's -resize of the sources made by assemble_inputs.sh.
quirewick_host_check(assemble_scaling_check SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/check_scaling.sh
                     ARGS ${assemble_out}/scaling ${CMAKE_BINARY_DIR}/testout/generated/scaling
                     REQUIRES assembled_pdfs)

# The PNG conformance suite (set-up installs it) in lossless and quality-95 PDFs,
# compared on the host with the platform decoder's own pictures.
set(pngsuite /usr/share/doc/libsixel-examples/examples/images/pngsuite)
quirewick_test(pngsuite_test SOURCES pngsuite_test.cpp LIBS qw_pdf FIXTURES_SETUP pngsuite_pdfs)
target_compile_definitions(pngsuite_test PRIVATE QW_PNGSUITE=L"Z:${pngsuite}")
quirewick_host_check(pngsuite_check SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/check_pngsuite.sh
                     ARGS ${CMAKE_BINARY_DIR}/testout/pngsuite_test REQUIRES pngsuite_pdfs)

# WebP files (tests/imaging/webp_inputs.py) in lossless and quality-95 PDFs, compared on
# the host with their sources composed on white.
set(webp_inputs ${CMAKE_BINARY_DIR}/testout/webp_inputs)
quirewick_test(webp_pages_test SOURCES webp_pages_test.cpp LIBS qw_pdf FIXTURES_SETUP webp_pdfs)
set_property(TEST webp_pages_test APPEND PROPERTY FIXTURES_REQUIRED webp_inputs)
target_compile_definitions(webp_pages_test PRIVATE QW_WEBP_INPUTS=L"Z:${webp_inputs}")
add_test(NAME webp_pages_check
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/check_webp_pages.py
                 ${CMAKE_BINARY_DIR}/testout/webp_pages_test ${webp_inputs})
set_tests_properties(webp_pages_check PROPERTIES FIXTURES_REQUIRED "webp_pdfs;webp_inputs"
                     TIMEOUT 300)

# Right-to-left binding, spreads and bookmarks by folder in every combination, read
# back by qpdf, pdf.js and pdfinfo.
quirewick_host_check(assemble_books_check SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/check_books.sh
                     ARGS ${assemble_out} REQUIRES assembled_pdfs)
