# The settings dialog, opened for real over a hidden owner and driven from inside its
# modal loop; and its template as the program's resources carry it.
quirewick_test(settings_dialog_test
               SOURCES settings_dialog_test.cpp settings_dialog_template_test.cpp
               LIBS qw_settings RESOURCES RESOURCE_LOCK desktop)
