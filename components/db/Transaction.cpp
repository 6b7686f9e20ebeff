#include "components/db/Transaction.h"

#include "components/db/TUniConnection.h"

Transaction::Transaction(TUniConnection *connection)
    : m_connection(connection)
{
    m_connection->StartTransaction();
}

Transaction::~Transaction()
{
    if (m_finished)
        return;
    try {
        m_connection->Rollback();
    } catch (...) {
        // A failed rollback leaves nothing committed either; the error that brought us here is the one
        // the caller reports.
    }
}

void Transaction::Commit()
{
    m_connection->Commit();
    m_finished = true;
}
