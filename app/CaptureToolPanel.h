#pragma once

#include "editing/tools/ToolTag.h"

#include <QList>
#include <QWidget>

class QSpinBox;
class QToolButton;

// The tool panel beside the items being edited: the 26 picture tools of the dispatch's table, each button
// carrying its tool's tag (0 to 25), in the lines the learner knows, with the eraser's diameter and the text
// size beside their tools. A click tells the window which tool by its tag; the panel does nothing by itself.
class CaptureToolPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureToolPanel(QWidget *parent = nullptr);

    static constexpr int ToolCount = ::ToolCount;

    // The button of the tool with `tag`; nullptr outside 0 to 25.
    QToolButton *button(int tag) const { return m_buttons.value(tag); }

    QSpinBox *spinEdtRubberWidth; // "笔触", the eraser's diameter
    QSpinBox *spinEdtFontSize;    // "大小", the size of inserted text

signals:
    void toolClicked(int tag);

private:
    QList<QToolButton *> m_buttons;
};
