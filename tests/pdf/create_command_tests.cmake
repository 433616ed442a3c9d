# The Create command with its real save dialog and message boxes. Its entries are
# BMP files, so the assembly goes through the temporary JPEG.
quirewick_test(create_command_test SOURCES create_command_test.cpp LIBS qw_pdf RESOURCES
               FIXTURES_SETUP create_command_output RESOURCE_LOCK desktop tempjpeg)
quirewick_host_check(create_command_pages SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/create_command_pages.sh
                     REQUIRES create_command_output)
