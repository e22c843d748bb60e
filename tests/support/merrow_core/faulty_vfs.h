#pragma once

namespace kdstest {

// Puts a file layer under SQLite that can make every write fail with a chosen result code (SQLITE_FULL
// for a full disk, SQLITE_IOERR_WRITE for a failing disk), so that what the database layer does with
// such failures can be tested without filling a real disk. While it lives it is SQLite's default layer
// (over the system's own); it hands everything else through unchanged.
class FaultyVfs
{
public:
    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs &) = delete;
    FaultyVfs &operator=(const FaultyVfs &) = delete;

    // 0 lets writes through again.
    void failWrites(int sqliteCode);
    int failedWrites() const;
};

} // namespace kdstest
