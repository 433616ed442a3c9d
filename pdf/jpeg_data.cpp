/*
 * Opens a JPEG for binary reading, measures it by seeking to its end, and ties the access
 * structure to a block reader that seeks and reads on the same FILE*. The structure only borrows
 * that pointer, so the returned stream has to outlive the reads made through it.
 */
#include "pdf/jpeg_data.h"

#include <cstdint>

#include "platform/long_path.h"

JpegStream OpenJpegData(const wchar_t* path, FPDF_FILEACCESS& access)
{
    FILE* opened = nullptr;
    if (_wfopen_s(&opened, ExtendedLengthPath(path).c_str(), L"rb") != 0 || opened == nullptr)
        return JpegStream();
    JpegStream stream(opened);
    if (_fseeki64(stream.get(), 0, SEEK_END) != 0)
        return JpegStream();
    const long long length = _ftelli64(stream.get());
    // The upper bound keeps the cast to uint32_t lossless: 4294967295 passes, 4294967296 does not.
    if (length <= 0 || length > 0xFFFFFFFFLL || _fseeki64(stream.get(), 0, SEEK_SET) != 0)
        return JpegStream();
    access.m_FileLen = static_cast<uint32_t>(length);
    access.m_GetBlock = ReadJpegBlock;
    access.m_Param = stream.get();
    return stream;
}

int ReadJpegBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    FILE* stream = static_cast<FILE*>(param);
    if (_fseeki64(stream, position, SEEK_SET) != 0)
        return 0;
    if (fread(buffer, 1, size, stream) != size)
        return 0;
    return static_cast<int>(size);
}
