#pragma once
#include <mutex>

class Database;

// Holds the database lock and an immediate transaction; rolls back unless committed, so a
// failure part-way through a write leaves nothing behind.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Database& _db;
    std::unique_lock<std::recursive_mutex> _lock;
    bool _done = false;
};
