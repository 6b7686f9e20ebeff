/*
 * Draws the typing box on the background the placed text will get, and calls onDone when focus
 * leaves or on Esc or Ctrl+Enter.
 */
#include "components/widgets/picture/TextEditorItem.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

void TextEditorItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // On the background the placed text will have, so that typing shows what will be placed.
    painter->fillRect(boundingRect(), style.brush);
    QGraphicsTextItem::paint(painter, option, widget);
}

void TextEditorItem::focusOutEvent(QFocusEvent *event)
{
    // The base handler runs first; onDone is called only if it is set.
    QGraphicsTextItem::focusOutEvent(event);
    if (onDone)
        onDone();
}

void TextEditorItem::keyPressEvent(QKeyEvent *event)
{
    // Return and the keypad Enter both count; Enter without Ctrl falls through to the text item
    // and breaks the line.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape || (enter && (event->modifiers() & Qt::ControlModifier))) {
        if (onDone)
            onDone();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}
