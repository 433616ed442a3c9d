#pragma once
// Image files opened for the portable readers of pdfwriter/, which read through an
// FPDF_FILEACCESS.
#include <windows.h>

#include "pdfwriter/pdf_writer.h"
#include "platform/handles.h"

// Opens the file at path (of any length) for reading and fills access's first three
// fields to read its first 4 GiB through the handle returned, which must outlive every
// read. An empty handle (access untouched) when the file cannot be opened.
FileHandle OpenFileAccess(const wchar_t* path, FPDF_FILEACCESS& access);
