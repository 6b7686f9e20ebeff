#pragma once

#include "components/widgets/picture/VectorObject.h"

#include <QGraphicsTextItem>

#include <functional>

// The box in which a text object is typed; the text is placed when the box loses the focus or Esc or
// Ctrl+Enter is pressed.
class TextEditorItem : public QGraphicsTextItem
{
public:
    std::function<void()> onDone;
    // The text object it becomes: its font, colours and background.
    VectorObject style;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
