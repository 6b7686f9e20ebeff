#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <initializer_list>

class QAction;
class QObject;
class QWidget;

// The tag of a command: the number its shared handler tells it apart by. An action keeps it as its data, a
// button as its property "Tag".
int Tag(const QObject *command);

// A command of the ribbon or of a menu: its object name (what tests and the stored layout know it by), its
// caption and its tag. A shortcut, when given, works anywhere in `window`, the window the command is of.
QAction *newCommand(QObject *owner, const QString &name, const QString &caption, int tag = 0,
                    const QKeySequence &shortcut = {}, QWidget *window = nullptr);

// Runs `handler` with the tag of whichever of `commands` is triggered, for as long as `context` lives.
void onTriggered(std::initializer_list<QAction *> commands, QObject *context, const std::function<void(int tag)> &handler);
