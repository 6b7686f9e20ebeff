#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QPushButton;
class QWidget;

// Checks the look the pickers share: the title, a fixed client size, a tool window in 13-pixel type, and
// the bottom panel of 41 pixels with "确定" and "取消" of 75 x 25 pixels.
void ExpectPickerLook(const QDialog &dialog, const QString &title, const QSize &size, const QWidget *pnl1,
                      const QPushButton *btnOK, const QPushButton *btnCancel);
