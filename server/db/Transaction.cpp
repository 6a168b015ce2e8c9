#include "db/Transaction.h"

#include "db/Database.h"

Transaction::Transaction(Database& db) : _db(db), _lock(db.lock()) {
    _db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!_done) {
        try {
            _db.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    _db.exec("COMMIT");
    _done = true;
}
