#pragma once

#include <QString>

class TcxDBTreeList;

// Helpers for any tree list bound to a query; they know nothing of the window that holds it.

// A new node, stored at once with an empty name: mode 0 a sibling of the focused node, mode 1 its child,
// a top-level node when no node is focused. The key is `key`, or a new one when it is empty. The query's
// new-record hook fills the other fields. Then the name editor opens on the new node.
void AddTreeNode(TcxDBTreeList *tree, int mode, const QString &key);

// After one confirmation, deletes the focused node with everything below it, in one transaction. The
// question is `question`, or the generic one when it is empty.
void DeleteTreeNode(TcxDBTreeList *tree, const QString &question = QString());
