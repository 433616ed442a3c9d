#pragma once
#include <windows.h>

#include "app/app_state.h"
#include "pdfwriter/pdf_writer.h"

// Builds the PDF of snapshot's entries, one page for each entry that decodes, and
// saves it at outputPath. False when no document could be made or the file could not
// be written completely; a partial file is then removed.
bool AssemblePdf(const SourceList& snapshot, const Settings& settings, const wchar_t* outputPath);

// The writer's callbacks. ReadJpegBlock reads from the FILE* in param and answers 0
// when the seek fails or fewer bytes than asked were read; WritePdfBlock writes to
// the output file of the save in progress and answers 0 when that write fails.
int ReadJpegBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size);
int WritePdfBlock(FPDF_FILEWRITE* fileWrite, const void* data, uint32_t size);
