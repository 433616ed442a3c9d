# The settings file through the platform's profile functions, in temporary folders,
# with a hidden preview window from the program's template.
quirewick_test(settings_file_test SOURCES settings_file_test.cpp LIBS qw_settings RESOURCES)
