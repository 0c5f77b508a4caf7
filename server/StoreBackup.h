#pragma once
// A consistent copy of a live SQLite database, taken while servers write to it.
#include <string>

// Copies the SQLite database at `database` into `file` with SQLite's online backup: one read
// snapshot of the whole database (writers go on meanwhile), checked with integrity_check, written
// beside `file` and renamed over it so that a reader never sees half a copy. The copy is one
// self-contained file (no WAL beside it). False with a message; a PostgreSQL target is refused
// (pg_dump backs it up).
bool BackupDatabase(const std::string& database, const std::string& file, std::string& error);
