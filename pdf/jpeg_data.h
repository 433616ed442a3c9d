#pragma once
// Internal to the assembly: JPEG files opened for the writer's block reads.
#include <cstdio>

#include "pdfwriter/pdf_writer.h"
#include "platform/handles.h"

using JpegStream = StdioFile;

// Opens the file at path for reading and fills access's first three fields for
// it. Null (access untouched) when the file cannot be opened, is empty, or is too
// long for the writer's 32-bit length.
JpegStream OpenJpegData(const wchar_t* path, FPDF_FILEACCESS& access);

// The writer's block read over the FILE* in param: answers 0 when the seek fails or
// fewer bytes than asked were read.
int ReadJpegBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size);
