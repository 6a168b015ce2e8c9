#include "db/migrations/MigrationList.h"

// Stored objects: the bytes live in files named by `id`; the path a client sees is only a key.
Migration migrations::m003Storage() {
    return {3, "storage", R"SQL(
CREATE TABLE storage_objects (
  id TEXT PRIMARY KEY,
  bucket TEXT NOT NULL,
  path TEXT NOT NULL,
  owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  content_type TEXT NOT NULL,
  size_bytes INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (bucket, path)
);
CREATE INDEX storage_objects_owner ON storage_objects(owner_id);
)SQL"};
}
