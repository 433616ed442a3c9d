#pragma once
#include <windows.h>

// Appends a separator and バージョン情報... (command CMD_ABOUT) to window's system menu.
void AddAboutItem(HWND window);

// Shows the about dialog over owner, modal, until OK, Escape or its close box: the
// program's name, version and licence, and the third-party notices in a read-only text
// that scrolls, all from the program's resources.
void RunAboutDialog(HWND owner);
