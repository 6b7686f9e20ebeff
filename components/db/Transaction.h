#pragma once

class TUniConnection;

// One transaction for a change made of several statements: started by the constructor, rolled back by
// the destructor unless Commit() ran, so an error half-way leaves the database as it was.
class Transaction
{
public:
    explicit Transaction(TUniConnection *connection);
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void Commit();

private:
    TUniConnection *m_connection;
    bool m_finished = false;
};
