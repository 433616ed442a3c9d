#include "imagelist/image_list.h"

void AddDroppedItems(HDROP drop) { DragFinish(drop); }
void AddFolderRecursive(const wchar_t*, HWND) {}
void MoveSelectionUp() {}
void MoveSelectionDown() {}
void DeleteSelection(HWND) {}
void SelectAll() {}
