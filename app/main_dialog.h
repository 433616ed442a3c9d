#pragma once
#include <windows.h>

// The main window's dialog procedure, for CreateDialogParamW with IDD_MAIN. Sets up
// appState at WM_INITDIALOG, takes it down at WM_CLOSE and posts the quit message
// (code 0) when the dialog is destroyed. Returns TRUE for WM_INITDIALOG, which puts
// the focus on the file list, and FALSE for every other message.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
