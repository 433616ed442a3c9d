#include "imaging/file_access.h"

#include <cstdint>

#include "platform/long_path.h"

namespace {

// The writer's block reads from an open file handle.
int ReadFileBlock(void* param, uint32_t position, unsigned char* buffer, uint32_t size)
{
    HANDLE file = static_cast<HANDLE>(param);
    LARGE_INTEGER offset = {};
    offset.QuadPart = position;
    DWORD read = 0;
    return SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) &&
           ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

}  // namespace

FileHandle OpenFileAccess(const wchar_t* path, FPDF_FILEACCESS& access)
{
    FileHandle file(CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.get(), &size))
        return FileHandle();
    // Headers and directories past 4 GiB are out of reach of the 32-bit positions.
    access.m_FileLen = size.QuadPart > UINT32_MAX ? UINT32_MAX : uint32_t(size.QuadPart);
    access.m_GetBlock = ReadFileBlock;
    access.m_Param = file.get();
    return file;
}
