#pragma once

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Calls `open`, which shows a dialog modally, and runs `act` on the dialog once it is open; returns what
// `open` returns. `shown` is the variable that names the dialog while it is open. The test fails when the
// dialog never opened, or is still named after it closed.
template <typename Dialog, typename Open>
auto WhileShown(Dialog *const &shown, const std::function<void(Dialog *)> &act, Open open)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = shown != nullptr;
        if (shown)
            act(shown);
    });
    auto result = open();
    EXPECT_TRUE(ran);
    EXPECT_EQ(shown, nullptr);
    return result;
}
