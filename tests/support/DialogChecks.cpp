#include "DialogChecks.h"

#include "QtPrinters.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

void ExpectPickerLook(const QDialog &dialog, const QString &title, const QSize &size, const QWidget *pnl1,
                      const QPushButton *btnOK, const QPushButton *btnCancel)
{
    EXPECT_EQ(dialog.windowTitle(), title);
    EXPECT_EQ(dialog.size(), size);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(dialog.font().pixelSize(), 13);
    EXPECT_EQ(pnl1->height(), 41);
    EXPECT_EQ(btnOK->text(), QStringLiteral("确定"));
    EXPECT_EQ(btnCancel->text(), QStringLiteral("取消"));
    EXPECT_EQ(btnOK->size(), QSize(75, 25));
    EXPECT_EQ(btnCancel->size(), QSize(75, 25));
}
