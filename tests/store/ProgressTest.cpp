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

// The bar marks the highest position it reached in the batch, with a line in the text colour; a new batch
// starts without it.
TEST(ProgressWindow, TheBarMarksTheHighestPositionOfTheBatch)
{
    TfrmPublic_Progress progress;
    progress.init(QStringLiteral("开始保存..."), 10);
    progress.show();
    for (int i = 0; i < 4; ++i)
        progress.StepIt();
    EXPECT_EQ(progress.peak(), 4);
    const QRect mark = progress.peakRect();
    ASSERT_FALSE(mark.isEmpty());
    const QRect groove = progress.pBarMain->rect().adjusted(2, 2, -2, -2);
    EXPECT_NEAR(mark.left(), groove.left() + groove.width() * 4 / 10, 1);

    const QImage bar = progress.pBarMain->grab().toImage();
    const qreal ratio = bar.devicePixelRatio();
    const QColor text = progress.pBarMain->palette().color(QPalette::WindowText);
    int marked = 0;
    for (int y = int(mark.top() * ratio); y < int((mark.bottom() + 1) * ratio); ++y)
        marked += bar.pixelColor(int((mark.left() + 1) * ratio), y) == text;
    EXPECT_GE(marked, int(mark.height() * ratio * 0.9));
    // Where the bar went furthest stays marked when it goes back.
    progress.pBarMain->setValue(2);
    EXPECT_EQ(progress.peakRect(), mark);

    progress.init(QStringLiteral("开始漂白..."), 10);
    EXPECT_EQ(progress.peak(), 0);
    progress.InitBusy(QStringLiteral("正在优化数据库……"));
    EXPECT_TRUE(progress.peakRect().isEmpty());
    progress.close();
}
