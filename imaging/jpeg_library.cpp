#include "imaging/jpeg_library.h"

#include <jerror.h>

namespace {

JpegErrors& ErrorsOf(j_common_ptr info)
{
    return *reinterpret_cast<JpegErrors*>(info->err);
}

// The HRESULT for one of libjpeg's own errors.
HRESULT StatusOfMessage(j_common_ptr info, int code)
{
    switch (code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:  // over the memory limit set for the decode
        return E_OUTOFMEMORY;
    case JERR_NO_SOI:
        return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    case JERR_BAD_PRECISION:  // 12-bit samples: this build reads 8-bit ones only
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    case JERR_INPUT_EMPTY:
    case JERR_INPUT_EOF:
        return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    default:
        return info->is_decompressor ? WINCODEC_ERR_BADIMAGE : E_FAIL;
    }
}

[[noreturn]] void OnError(j_common_ptr info)
{
    JpegErrors& errors = ErrorsOf(info);
    if (SUCCEEDED(errors.status))
        errors.status = StatusOfMessage(info, info->err->msg_code);
    longjmp(errors.jump, 1);
}

void PrintNothing(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* UseJpegErrors(JpegErrors& errors)
{
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.output_message = PrintNothing;
    errors.status = S_OK;
    return &errors.manager;
}

void FailJpeg(j_common_ptr info, HRESULT status, int messageCode)
{
    JpegErrors& errors = ErrorsOf(info);
    if (SUCCEEDED(errors.status))
        errors.status = status;
    info->err->msg_code = messageCode;
    info->err->error_exit(info);
    // error_exit never returns; this keeps the promise should it ever be replaced.
    longjmp(errors.jump, 1);
}
