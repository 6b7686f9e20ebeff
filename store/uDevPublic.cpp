#include "store/uDevPublic.h"

#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/db/Transaction.h"
#include "components/widgets/TcxDBTreeList.h"
#include "store/QueryHelpers.h"
#include "store/uWinPublic.h"

#include <algorithm>
#include <exception>
#include <optional>

void AddTreeNode(TcxDBTreeList *tree, int mode, const QString &key)
{
    TUniQuery *dataSet = tree->DataSet();
    if (!dataSet)
        return;
    PostDataSet(dataSet);

    QVariant parent = tree->RootValue();
    if (tree->HasFocusedNode()) {
        if (mode == 0)
            parent = dataSet->FieldByName(tree->ParentField()).Value();
        else
            parent = dataSet->FieldByName(tree->KeyField()).Value();
    }

    dataSet->Append();
    try {
        dataSet->FieldByName(tree->KeyField()).setValue(key.isEmpty() ? NewID() : key);
        dataSet->FieldByName(tree->ParentField()).setValue(parent);
        dataSet->Post();
    } catch (...) {
        // A row that could not be stored must not linger in the tree as if it were.
        dataSet->Cancel();
        throw;
    }

    tree->setFocus();
    tree->ShowEditor();
}

void DeleteTreeNode(TcxDBTreeList *tree, const QString &question)
{
    if (AskYesNo(question.isEmpty() ? QStringLiteral("是否确认要删除当前记录?") : question) != 6)
        return;
    TUniQuery *dataSet = tree->DataSet();
    if (!dataSet || !tree->HasFocusedNode())
        return;
    PostDataSet(dataSet);
    if (!tree->HasFocusedNode())
        return;

    const int focused = tree->FocusedRow();
    const QString focusedKey = dataSet->FieldByName(tree->KeyField()).AsString();
    QList<int> rows = tree->DescendantRows(focused);
    rows.append(focused);
    // From the last row up, so the rows still to go keep their places.
    std::sort(rows.begin(), rows.end(), std::greater<int>());

    const QueryControlsHeld held(dataSet);
    std::exception_ptr failure;
    {
        std::optional<Transaction> transaction;
        if (dataSet->Connection())
            transaction.emplace(dataSet->Connection());
        try {
            for (int row : std::as_const(rows)) {
                dataSet->setRecNo(row + 1);
                dataSet->Delete();
            }
            if (transaction)
                transaction->Commit();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        // The database is as it was; the rows in memory are not, so read them again.
        try {
            dataSet->Close();
            dataSet->Open();
            dataSet->Locate(tree->KeyField(), focusedKey);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
}
