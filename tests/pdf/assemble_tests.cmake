# Inputs made on the host, shared with the codec test: build/testout/generated.
set(assemble_out ${CMAKE_BINARY_DIR}/testout/assemble_test)
add_test(NAME assemble_inputs_start
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/assemble_inputs.sh start ${CMAKE_BINARY_DIR}/testout/generated)
add_test(NAME assemble_inputs_stop
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/assemble_inputs.sh stop ${CMAKE_BINARY_DIR}/testout/generated)
set_tests_properties(assemble_inputs_start PROPERTIES FIXTURES_SETUP assemble_inputs)
set_tests_properties(assemble_inputs_stop PROPERTIES FIXTURES_CLEANUP assemble_inputs)

quirewick_test(assemble_test SOURCES assemble_test.cpp LIBS qw_pdf
               FIXTURES_SETUP assembled_pdfs)
set_property(TEST assemble_test APPEND PROPERTY FIXTURES_REQUIRED assemble_inputs)
file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/ DESTINATION ${assemble_out}/fixtures)
quirewick_host_check(assemble_pdf_check SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/check_assembly.sh
                     ARGS ${assemble_out} ${CMAKE_CURRENT_SOURCE_DIR}/fixtures
                     REQUIRES assembled_pdfs)
