#pragma once
// The paths the program is started with: what Explorer's Send To, or a drop of files on
// the program's icon, hands it.
#include <string>
#include <vector>

// The arguments of commandLine after the program's own name, each made a full path
// (a relative one against the current folder), in their order, at any length.
std::vector<std::wstring> PathsFromCommandLine(const wchar_t* commandLine);
