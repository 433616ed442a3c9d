#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "pdf/assemble.h"

// Long work for a worker thread: it reads stop between its units of work and calls
// progress with the count of units done so far.
using ProgressWork = std::function<void(const std::atomic<bool>& stop,
                                        const std::function<void(size_t done)>& progress)>;

// Runs work on a worker thread of its own and returns true once that thread has ended.
// Meanwhile owner stays disabled and painted; when the work runs longer than half a
// second a modal progress window owned by owner shows how far it got, as text says (a
// wsprintf pattern with two %u: the units done and total), and its キャンセル button,
// Escape or close box set stop. False, with nothing run, when the window or the thread
// could not be made.
bool RunWithProgress(HWND owner, const wchar_t* text, size_t total, const ProgressWork& work);

// Long work that names the part it is at: name(text) shows text, copied, where the
// pattern's %s is, from the next report on.
using NamedProgressWork =
    std::function<void(const std::atomic<bool>& stop,
                       const std::function<void(size_t done)>& progress,
                       const std::function<void(const std::wstring& name)>& name)>;

// RunWithProgress for work that names what it is at: text is a wsprintf pattern with
// %s, the name the work gave last (empty until then), and then two %u as there. A name
// too long for the window gives up its middle.
bool RunWithNamedProgress(HWND owner, const wchar_t* text, size_t total,
                          const NamedProgressWork& work);

// RunWithProgress for AssemblePdf, returning its result; the work runs on this thread
// when no worker can be had.
AssemblyResult RunAssemblyWithProgress(HWND owner, const SourceList& snapshot,
                                       const Settings& settings, const std::wstring& outputPath,
                                       const std::wstring& workFolder);
