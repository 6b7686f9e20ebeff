#pragma once

#include <QDialog>

class QActionGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;

// The dialog that asks for the size of a fixed-size frame: width and height from 1 to 10,000 pixels,
// 100 at first. The arrows step by the increment chosen in the boxes' context menu (100 at first).
class TSelectionDimensionForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectionDimensionForm(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    // The boxes with their up-down arrows.
    QSpinBox *edWidth = nullptr;
    QLabel *Label2 = nullptr;
    QSpinBox *EdHeight = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QMenu *PopupMenu1 = nullptr;
    // The radio items of the increment menu, "1" to "100".
    QList<QAction *> incrementItems() const;

    // Sets the arrows' step of both boxes.
    void setIncrement(int increment);

private:
    void showPopupMenu(QWidget *box, const QPoint &pos);

    QActionGroup *m_increments = nullptr;
};
