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
