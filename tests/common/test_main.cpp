// Test entry point. On Windows the imaging codecs need COM on the calling thread,
// as the program itself provides it, so the tests initialise it the same way.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <objbase.h>
#endif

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
    return result;
}
