#pragma once
// The folder walk: paths in, paths out, at any path length.
#include <string>
#include <vector>

// Appends to paths every image file below folder (one whose extension an installed
// decoder claims), depth-first, each folder's files and subfolders together in
// Explorer's name order. A link back into a folder that the walk is inside is not
// followed.
void AppendImagesBelow(const std::wstring& folder, std::vector<std::wstring>& paths);

// Whether path names an existing folder.
bool IsFolder(const std::wstring& path);

// What a drop of paths adds: files, whatever their kind, in the drop's order, with
// each dropped folder walked in its place; and the dropped folders, in that order.
struct DroppedItems {
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
};
DroppedItems ExpandDroppedPaths(const std::vector<std::wstring>& dropped);
