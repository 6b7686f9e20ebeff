#include "components/db/TUniTransaction.h"

#include "components/db/TUniConnection.h"

TUniTransaction::TUniTransaction(TUniConnection *connection)
    : m_connection(connection)
{
    m_connection->StartTransaction();
}

TUniTransaction::~TUniTransaction()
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

void TUniTransaction::Commit()
{
    m_connection->Commit();
    m_finished = true;
}
