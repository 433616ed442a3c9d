quirewick_test(assemble_test SOURCES assemble_test.cpp LIBS qw_pdf
               FIXTURES_SETUP assembled_pdfs RESOURCE_LOCK tempjpeg)
file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ DESTINATION ${CMAKE_BINARY_DIR}/testout/assemble_test/fixtures)
quirewick_host_check(assemble_pdf_check SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/check_assembly.sh
                     ARGS ${CMAKE_BINARY_DIR}/testout/assemble_test ${CMAKE_CURRENT_SOURCE_DIR}/fixtures
                     REQUIRES assembled_pdfs)
