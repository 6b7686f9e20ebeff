#include "app/Commands.h"

#include <QAction>
#include <QWidget>

int Tag(const QObject *command)
{
    if (const auto *action = qobject_cast<const QAction *>(command))
        return action->data().toInt();
    return command ? command->property("Tag").toInt() : 0;
}

QAction *newCommand(QObject *owner, const QString &name, const QString &caption, int tag,
                    const QKeySequence &shortcut, QWidget *window)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(name);
    action->setData(tag);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        if (QWidget *in = window ? window : qobject_cast<QWidget *>(owner))
            in->addAction(action);
    }
    return action;
}

void onTriggered(std::initializer_list<QAction *> commands, QObject *context, const std::function<void(int tag)> &handler)
{
    for (QAction *command : commands)
        QObject::connect(command, &QAction::triggered, context, [command, handler] { handler(Tag(command)); });
}
