#pragma once
// A table-driven test with a hidden top-level window of its own, the owner a modal
// dialog under test opens over.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/common/test_windows.h"

template <typename Case>
class HiddenOwnerTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        owner = CreateHiddenOwner(L"QuirewickTestOwner");
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override { DestroyWindow(owner); }

    HWND owner = nullptr;
};

// On a tick inside a dialog's modal loop: whether dialog is the one the test has
// already worked and ended, and is only waiting to go. After 100 such ticks the ending
// did not end it: the test fails and ends it rather than hang.
inline bool WaitingToClose(HWND dialog, HWND handled, int& ticksSinceHandled)
{
    if (dialog != handled)
        return false;
    if (++ticksSinceHandled == 100) {
        ADD_FAILURE() << "the dialog stayed open after its ending";
        EndDialog(dialog, IDABORT);
    }
    return true;
}
