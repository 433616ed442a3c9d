// The in-memory file access: every read inside the span is served, every other fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pdfwriter/exif_reader.h"
#include "pdfwriter/memory_access.h"
#include "tests/pdfwriter/jpeg_bytes.h"

namespace {

struct ReadCase {
    uint32_t position;
    uint32_t size;
    bool served;
};

const ReadCase kReads[] = {
    {0, 10, true},
    {9, 1, true},              // the last byte
    {0, 0, true},
    {10, 0, true},             // nothing, at the end
    {9, 2, false},             // one byte past the end
    {11, 0, false},
    {0xFFFFFFF0u, 0x20, false},   // wraps in 32 bits
};

TEST(ReadMemorySpanBlock, ServesOnlyBytesInsideTheSpan)
{
    const std::vector<unsigned char> data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const MemorySpan span{data.data(), data.size()};
    const FPDF_FILEACCESS access = MemorySpanAccess(span);
    EXPECT_EQ(access.m_FileLen, 10u);
    for (const ReadCase& read : kReads) {
        std::vector<unsigned char> buffer(read.size == 0x20 ? 0x20 : 16, 0xEE);
        EXPECT_EQ(access.m_GetBlock(access.m_Param, read.position, buffer.data(), read.size) != 0,
                  read.served)
            << read.position << " + " << read.size;
        for (uint32_t index = 0; index < read.size; ++index)
            EXPECT_EQ(buffer[index], read.served ? data[read.position + index] : 0xEE);
    }
}

// A span that holds the first bytes of a longer file claimed as 1000 bytes long: the
// reader's first block asks for all 1000, more than the span holds, and fails, so the
// orientation 6 of the span's Exif segment is not taken.
TEST(ReadMemorySpanBlock, ALongerClaimedFileFailsPastTheSpan)
{
    Bytes exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'};
    Put16(exif, 42, false);
    Put32(exif, 8, false);
    Put16(exif, 1, false);
    PutEntry(exif, 0x0112, 3, 1, 6, false);
    Put32(exif, 0, false);
    const Bytes jpeg = Jpeg({Segment(0xE1, exif)});
    ASSERT_EQ(ReadJpegOrientation(jpeg.data(), jpeg.size()), 6);
    MemorySpan span{jpeg.data(), jpeg.size()};
    FPDF_FILEACCESS access = MemorySpanAccess(span);
    access.m_FileLen = 1000;
    // One byte past the span.
    Bytes buffer(jpeg.size() + 1);
    EXPECT_EQ(access.m_GetBlock(access.m_Param, 0, buffer.data(), uint32_t(buffer.size())), 0);
    EXPECT_EQ(ReadJpegOrientation(access), 1);
}

TEST(MemorySpanAccess, ClaimsAtMostFourGibibytes)
{
    if (sizeof(size_t) <= 4)
        GTEST_SKIP() << "no span of 4 GiB on this platform";
    const unsigned char byte = 0;
    const MemorySpan span{&byte, size_t(5) << 32};
    EXPECT_EQ(MemorySpanAccess(span).m_FileLen, UINT32_MAX);
}

}  // namespace
