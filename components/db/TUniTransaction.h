#pragma once

class TUniConnection;

// One transaction for a change made of several statements: started by the constructor, rolled back by
// the destructor unless Commit() ran, so an error half-way leaves the database as it was.
class TUniTransaction
{
public:
    explicit TUniTransaction(TUniConnection *connection);
    ~TUniTransaction();

    TUniTransaction(const TUniTransaction &) = delete;
    TUniTransaction &operator=(const TUniTransaction &) = delete;

    void Commit();

private:
    TUniConnection *m_connection;
    bool m_finished = false;
};
