// The journal of an in-place write to a database: before any byte of the database is
// overwritten, the bytes about to be replaced are kept in "<database>.journal" (synced
// to disk), so a crash or power cut during the write can be undone the next time the
// database is opened.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace karvel {

struct TJournalSpan {
  std::uint64_t Offset = 0;
  std::vector<std::uint8_t> Bytes;  // the database's bytes at Offset before the write
};

struct TJournal {
  std::uint64_t DatabaseSize = 0;  // the database's size; an in-place write keeps it
  std::vector<TJournalSpan> Spans;
};

std::string JournalPath(const std::string& database);

// The file's bytes: magic, version, span count, database size, each span (offset,
// length, bytes), then a CRC-32 over everything before it; numbers little-endian.
std::vector<std::uint8_t> JournalBytes(const TJournal& journal);
// Reads those bytes back. False with reason when they are cut short, carry anything
// after the checksum, fail the checksum, or name a span outside the database's size.
bool ParseJournal(std::span<const std::uint8_t> bytes, TJournal& journal, std::string& reason);

// Writes the journal of database under a temporary name, syncs it, renames it into place
// and syncs the folder: once this returns true the journal survives a power cut.
bool WriteJournalFile(const std::string& database, const TJournal& journal, std::string& reason);
// Removes the journal and syncs the folder. False with reason when it cannot be removed.
bool RemoveJournalFile(const std::string& database, std::string& reason);

// Writes each span's bytes at its offset through fd and syncs. False with errno set.
bool ApplyJournalSpans(int fd, const TJournal& journal);

enum TJournalRecovery {
  jrNone,     // no journal
  jrApplied,  // the saved bytes were put back and the journal removed
  jrRefused,  // damaged or foreign journal: both files left as they are
  jrBusy,     // another process holds the database (its write is still running)
  jrFailed    // the database could not be written; the journal stays for the next open
};

// Called wherever a database is opened: when database has a journal, puts its saved
// bytes back, syncs, removes the journal and says so once (information). A journal that
// cannot be trusted is never applied; that is said once a run, as a warning.
TJournalRecovery RecoverJournal(const std::string& database, IMessages& messages);

// Test hook: called with "journal-written" and "database-written" as a write passes
// those steps, so a test can stop the process there. None by default.
using TJournalStepHook = void (*)(const char* step);
void SetJournalStepHook(TJournalStepHook hook);
void JournalStep(const char* step);

}  // namespace karvel
