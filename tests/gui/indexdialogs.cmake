# The index dialogs' tests reach the dialogs' form objects.
target_include_directories(test_gui PRIVATE ${PROJECT_BINARY_DIR}/gui/trx_gui_autogen/include)
