#pragma once
// Resource and command ids of the program, shared by the resource script and the code.

#define IDD_MAIN 101
#define IDI_LARGE 103
#define IDI_SMALL 104
#define IDD_SETTINGS 108
#define IDD_PREVIEW 110
#define IDD_PROGRESS 112
#define IDM_LIST_MENU 114

// Main dialog; the button ids double as command ids.
#define IDC_FILE_LIST 1003
#define IDC_THUMBNAIL 1004
#define IDC_UP 1005
#define IDC_DOWN 1006
#define IDC_DELETE 1007
#define IDC_CREATE 1008
#define IDC_SETTINGS 1012
#define IDC_STATUS_LINE 1016
// The grid of thumbnails, made at start-up in the list's place (not in the template).
#define IDC_THUMBNAIL_GRID 1030

// Settings dialog. IDC_IMAGE_SIZE shares 1012 with IDC_SETTINGS; they live in different dialogs.
#define IDC_QUALITY 1002
#define IDC_LANDSCAPE 1009
#define IDC_MARGIN 1010
#define IDC_ALIGN_TOP 1011
#define IDC_IMAGE_SIZE 1012
#define IDC_NO_ENLARGE 1013
#define IDC_LOSSLESS 1016
#define IDC_PAGE_FROM_RESOLUTION 1017
#define IDC_PAPER 1018
#define IDC_MAX_DPI 1019
#define IDC_RIGHT_TO_LEFT 1020
#define IDC_SPREAD 1021
#define IDC_OUTLINE_BY_FOLDER 1022

// Progress window of the Create command; its button is IDCANCEL.
#define IDC_PROGRESS_TEXT 1014
#define IDC_PROGRESS_BAR 1015

// Commands that only accelerators and the list's context menu produce.
#define CMD_CLOSE 27
#define CMD_SELECT_ALL 36
#define CMD_TURN_RIGHT 40
#define CMD_TURN_LEFT 41
#define CMD_SORT_BY_NAME 42
#define CMD_SORT_BY_DATE 43
#define CMD_REVERSE 44
#define CMD_UNDO 45
#define CMD_REDO 46
#define CMD_MOVE_TO_TOP 47
#define CMD_MOVE_TO_END 48
#define CMD_FOLDER_PDFS 49
// The views of the list: three sizes of the grid and the list of names.
#define CMD_VIEW_EXTRA_LARGE 60
#define CMD_VIEW_LARGE 61
#define CMD_VIEW_MEDIUM 62
#define CMD_VIEW_LIST 63
