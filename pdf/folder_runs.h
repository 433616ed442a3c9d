#pragma once
// The folders the entries of a list come from, as the outline and a PDF for each
// folder take them: by the folder part of each path, not by walks or drops.
#include <cstddef>
#include <string>

// The name of the folder that holds the file at path: "第1巻" of
// "D:\scans\第1巻\001.jpg", "D:" of a file at a drive's root, "share" of one at the
// root of "\\server\share".
std::wstring FolderNameOf(const std::wstring& path);

// True when the files at a and b lie in the same folder: their folder parts are the
// same name as Windows compares names (case aside).
bool InSameFolder(const std::wstring& a, const std::wstring& b);
