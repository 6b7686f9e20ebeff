#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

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

// The same for a dialog found as the application's active modal window. When none of type `Dialog` is
// open, the modal window that is open is closed, so that a failing test cannot hang.
template <typename Dialog, typename Open>
auto WhileModal(const std::function<void(Dialog *)> &act, Open open)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<Dialog *>(modal);
        ran = dialog != nullptr;
        if (dialog)
            act(dialog);
        else if (modal)
            modal->close();
    });
    auto result = open();
    EXPECT_TRUE(ran);
    return result;
}
