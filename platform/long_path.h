#pragma once
// Paths of any length, for every file function the program calls: entries, the
// output and the temporary files alike.
#include <string>

// The form of path that file functions take at any length: a path of 260 characters
// or more becomes its full path with the \\?\ prefix (\\?\UNC\ for a network path),
// so it works whether or not long paths are enabled in Windows; a shorter path, or one
// already in that form, comes back as it is. A path the system cannot make full also
// comes back as it is.
std::wstring ExtendedLengthPath(const std::wstring& path);

// The full path of path by the system's own rules, at any length; empty when the
// system cannot make it. (The \\?\ form takes no "." or ".." and no forward slashes.)
std::wstring FullPath(const std::wstring& path);

// folder and name with one backslash between them, at any length.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The folder part of path, as PathRemoveFileSpecW leaves it ("C:\a" of "C:\a\b.pdf",
// "C:\" of "C:\b.pdf"); empty for a bare name.
std::wstring ParentFolder(const std::wstring& path);

// Creates a new empty file in folder, named prefix, a number and ".tmp", which no
// other file had, and returns its path; empty (the reason in GetLastError) when none
// can be made. Safe on several threads at once. The caller deletes the file.
std::wstring CreateUniqueFile(const std::wstring& folder, const wchar_t* prefix);

// True when path names an existing file (not a folder) marked read-only. Windows
// refuses to replace such a file; not every system that runs the program does.
bool IsReadOnlyFile(const std::wstring& path);
