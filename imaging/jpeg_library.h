#pragma once
// Internal to the imaging module: libjpeg's headers as our JPEG code includes them, and
// the error manager that turns libjpeg's errors into HRESULTs.
//
// libjpeg reports an error by calling error_exit, which must not return: ours longjmps
// back to the setjmp of the function that drives libjpeg. That function keeps C++
// objects with destructors out of its own frame (the longjmp would skip them); its
// caller owns the file, the buffers and the bitmap.
#include <windows.h>

#include <csetjmp>
#include <cstdio>  // jpeglib.h names FILE

#include <jpeglib.h>

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is ours too
    jmp_buf jump;
    // The first failure: set by our source or destination manager before it raises
    // the error, or by error_exit from the libjpeg message.
    HRESULT status;
};

// Sets errors up for one compress or decompress object; returns the pointer its err
// field takes. Nothing is printed, and warnings are let pass.
jpeg_error_mgr* UseJpegErrors(JpegErrors& errors);

// Ends the current libjpeg call with status (unless an earlier failure was recorded)
// through error_exit, as libjpeg's own error messageCode would. Does not return.
[[noreturn]] void FailJpeg(j_common_ptr info, HRESULT status, int messageCode);

