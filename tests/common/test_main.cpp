// Test entry point. On Windows the imaging codecs need COM on the calling thread,
// as the program itself provides it, so the tests initialise it the same way.
// A run whose tests all passed but some skipped exits with kSkippedExitCode, which
// ctest shows as skipped; a failure anywhere still exits 1.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <objbase.h>
#endif

namespace {
constexpr int kSkippedExitCode = 77;
}

int main(int argc, char** argv)
{
#ifdef _WIN32
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef _WIN32
    CoUninitialize();
#endif
    if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return kSkippedExitCode;
    return result;
}
