#include "store/uPublic_Progress.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

TEST(ProgressWindow, EachBatchStartsEmptyAndClosingOnlyHides)
{
    TfrmPublic_Progress progress;
    EXPECT_EQ(progress.size(), QSize(457, 74));

    progress.init(QStringLiteral("开始保存..."), 3);
    progress.show();
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.lblHint->text(), QStringLiteral("开始保存..."));
    EXPECT_EQ(progress.pBarMain->value(), 2);
    EXPECT_EQ(progress.pBarMain->maximum(), 3);
    progress.close();
    EXPECT_FALSE(progress.isVisible());

    // A second batch, with no steps at all: an empty bar, not a busy indicator.
    progress.init(QStringLiteral("开始漂白..."), 0);
    progress.show();
    EXPECT_EQ(progress.pBarMain->value(), 0);
    EXPECT_GT(progress.pBarMain->maximum(), progress.pBarMain->minimum());
    progress.setPHint(QStringLiteral("x"));
    EXPECT_EQ(progress.lblHint->text(), QStringLiteral("x"));
    progress.close();
    EXPECT_FALSE(progress.isVisible());
}
