/*
 * Registers a SQLite VFS that wraps the default one. shimOpen has the real layer open its file
 * right behind a ShimFile header, and the other file methods step over that header to forward
 * their call; shimWrite alone may return a chosen code instead. The VFS-level functions forward to
 * the saved real layer. SQLite calls plain functions, so they all share one static VfsState, and
 * only one FaultyVfs may live at a time.
 */
#include "faulty_vfs.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstring>

namespace kdstest {

namespace {

// The shim's state: one instance at a time.
struct VfsState
{
    // Set by the constructor and kept by the destructor, so files still open through the shim go
    // on forwarding.
    sqlite3_vfs *real = nullptr;
    sqlite3_vfs shim{};
    sqlite3_io_methods methods{};
    int failCode = 0;
    int failed = 0;
};

VfsState &vfsState()
{
    // A static outlives each FaultyVfs, so the pointers SQLite holds to shim and methods stay
    // valid.
    static VfsState state;
    return state;
}

// A file of the shim: the real file follows it in the same allocation.
struct ShimFile
{
    sqlite3_file base;
    // Points just past this header. With 8-byte pointers the header is 8 bytes, so the real file
    // object starts at offset 8 of the allocation.
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

ShimFile *shim(sqlite3_file *file)
{
    // Valid because base is the first member, so both pointers hold the same address.
    return reinterpret_cast<ShimFile *>(file);
}

int shimClose(sqlite3_file *f)
{
    return shim(f)->real()->pMethods->xClose(shim(f)->real());
}
int shimRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return shim(f)->real()->pMethods->xRead(shim(f)->real(), buffer, amount, offset);
}
int shimWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    // Checked before the real call, so a refused write leaves the file untouched. The code stays
    // set and refuses later writes too, until failWrites(0).
    if (vfsState().failCode != 0) {
        ++vfsState().failed;
        return vfsState().failCode;
    }
    return shim(f)->real()->pMethods->xWrite(shim(f)->real(), buffer, amount, offset);
}
int shimTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return shim(f)->real()->pMethods->xTruncate(shim(f)->real(), size);
}
int shimSync(sqlite3_file *f, int flags)
{
    return shim(f)->real()->pMethods->xSync(shim(f)->real(), flags);
}
int shimFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return shim(f)->real()->pMethods->xFileSize(shim(f)->real(), size);
}
int shimLock(sqlite3_file *f, int level)
{
    return shim(f)->real()->pMethods->xLock(shim(f)->real(), level);
}
int shimUnlock(sqlite3_file *f, int level)
{
    return shim(f)->real()->pMethods->xUnlock(shim(f)->real(), level);
}
int shimCheckReservedLock(sqlite3_file *f, int *out)
{
    return shim(f)->real()->pMethods->xCheckReservedLock(shim(f)->real(), out);
}
int shimFileControl(sqlite3_file *f, int op, void *arg)
{
    return shim(f)->real()->pMethods->xFileControl(shim(f)->real(), op, arg);
}
int shimSectorSize(sqlite3_file *f)
{
    return shim(f)->real()->pMethods->xSectorSize(shim(f)->real());
}
int shimDeviceCharacteristics(sqlite3_file *f)
{
    return shim(f)->real()->pMethods->xDeviceCharacteristics(shim(f)->real());
}
int shimShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return shim(f)->real()->pMethods->xShmMap(shim(f)->real(), region, size, extend, out);
}
int shimShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return shim(f)->real()->pMethods->xShmLock(shim(f)->real(), offset, n, flags);
}
void shimShmBarrier(sqlite3_file *f)
{
    shim(f)->real()->pMethods->xShmBarrier(shim(f)->real());
}
int shimShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return shim(f)->real()->pMethods->xShmUnmap(shim(f)->real(), deleteFlag);
}
int shimFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    return shim(f)->real()->pMethods->xFetch(shim(f)->real(), offset, amount, out);
}
int shimUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *page)
{
    return shim(f)->real()->pMethods->xUnfetch(shim(f)->real(), offset, page);
}

int shimOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    VfsState &s = vfsState();
    ShimFile *f = shim(file);
    // Clears the header alone. The part behind it is left to the real xOpen, which SQLite requires
    // to set pMethods even when it fails; the wrapping below reads that pointer.
    std::memset(f, 0, sizeof(ShimFile));
    const int rc = s.real->xOpen(s.real, name, f->real(), flags, outFlags);
    // Without methods SQLite does not call xClose, so a failed open leaves nothing to wrap.
    f->base.pMethods = f->real()->pMethods ? &s.methods : nullptr;
    return rc;
}

int shimDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return vfsState().real->xDelete(vfsState().real, name, syncDir);
}
int shimAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return vfsState().real->xAccess(vfsState().real, name, flags, out);
}
int shimFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return vfsState().real->xFullPathname(vfsState().real, name, size, out);
}
void *shimDlOpen(sqlite3_vfs *, const char *name)
{
    return vfsState().real->xDlOpen(vfsState().real, name);
}
void shimDlError(sqlite3_vfs *, int size, char *out)
{
    vfsState().real->xDlError(vfsState().real, size, out);
}
void (*shimDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return vfsState().real->xDlSym(vfsState().real, handle, symbol);
}
void shimDlClose(sqlite3_vfs *, void *handle)
{
    vfsState().real->xDlClose(vfsState().real, handle);
}
int shimRandomness(sqlite3_vfs *, int size, char *out)
{
    return vfsState().real->xRandomness(vfsState().real, size, out);
}
int shimSleep(sqlite3_vfs *, int micros)
{
    return vfsState().real->xSleep(vfsState().real, micros);
}
int shimCurrentTime(sqlite3_vfs *, double *out)
{
    return vfsState().real->xCurrentTime(vfsState().real, out);
}
int shimGetLastError(sqlite3_vfs *, int size, char *out)
{
    // A layer may leave this method null; 0 is returned then.
    return vfsState().real->xGetLastError ? vfsState().real->xGetLastError(vfsState().real, size, out) : 0;
}
int shimCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return vfsState().real->xCurrentTimeInt64(vfsState().real, out);
}

} // namespace

FaultyVfs::FaultyVfs()
{
    // Registers the built-in layers, so the lookup below has a default to find.
    sqlite3_initialize();
    VfsState &s = vfsState();
    // Takes the current default as the real layer. That must not be the shim itself, or each
    // forwarded call would come straight back here.
    s.real = sqlite3_vfs_find(nullptr);
    // The state outlives the instances, so a previous test's code and count are cleared.
    s.failCode = 0;
    s.failed = 0;

    s.methods = sqlite3_io_methods{};
    // Version 3 tells SQLite that the shared-memory methods and xFetch/xUnfetch are present.
    s.methods.iVersion = 3;
    s.methods.xClose = shimClose;
    s.methods.xRead = shimRead;
    s.methods.xWrite = shimWrite;
    s.methods.xTruncate = shimTruncate;
    s.methods.xSync = shimSync;
    s.methods.xFileSize = shimFileSize;
    s.methods.xLock = shimLock;
    s.methods.xUnlock = shimUnlock;
    s.methods.xCheckReservedLock = shimCheckReservedLock;
    s.methods.xFileControl = shimFileControl;
    s.methods.xSectorSize = shimSectorSize;
    s.methods.xDeviceCharacteristics = shimDeviceCharacteristics;
    s.methods.xShmMap = shimShmMap;
    s.methods.xShmLock = shimShmLock;
    s.methods.xShmBarrier = shimShmBarrier;
    s.methods.xShmUnmap = shimShmUnmap;
    s.methods.xFetch = shimFetch;
    s.methods.xUnfetch = shimUnfetch;

    // Copied first, so that fields not set below, such as mxPathname, keep the real layer's
    // values.
    s.shim = *s.real;
    s.shim.zName = "kds-faulty";
    s.shim.pNext = nullptr;
    // SQLite allocates this many bytes per open file. With an 8-byte header and a real size of
    // 120, it allocates 128, and the real object fits behind the header.
    s.shim.szOsFile = int(sizeof(ShimFile)) + s.real->szOsFile;
    s.shim.xOpen = shimOpen;
    s.shim.xDelete = shimDelete;
    s.shim.xAccess = shimAccess;
    s.shim.xFullPathname = shimFullPathname;
    s.shim.xDlOpen = shimDlOpen;
    s.shim.xDlError = shimDlError;
    s.shim.xDlSym = shimDlSym;
    s.shim.xDlClose = shimDlClose;
    s.shim.xRandomness = shimRandomness;
    s.shim.xSleep = shimSleep;
    s.shim.xCurrentTime = shimCurrentTime;
    s.shim.xGetLastError = shimGetLastError;
    s.shim.xCurrentTimeInt64 = shimCurrentTimeInt64;
    // The system-call overrides are the real layer's own business.
    s.shim.xSetSystemCall = nullptr;
    s.shim.xGetSystemCall = nullptr;
    s.shim.xNextSystemCall = nullptr;
    // Version 2 includes xCurrentTimeInt64 but ends before the system-call methods, so SQLite does
    // not expect the null ones above.
    s.shim.iVersion = 2;
    // The 1 makes the shim the default, so connections that name no VFS go through it.
    sqlite3_vfs_register(&s.shim, 1);
}

FaultyVfs::~FaultyVfs()
{
    VfsState &s = vfsState();
    sqlite3_vfs_unregister(&s.shim);
    // Registering a known layer again is allowed; the 1 makes it the default once more.
    sqlite3_vfs_register(s.real, 1);
    // Files opened through the shim may still write afterwards; with the code cleared, those
    // writes reach the real layer.
    s.failCode = 0;
}

// Applies from the next write on, also to files already open, and leaves the count alone: after
// two refused writes and failWrites(0), failedWrites() still gives 2.
void FaultyVfs::failWrites(int sqliteCode)
{
    vfsState().failCode = sqliteCode;
}

int FaultyVfs::failedWrites() const
{
    return vfsState().failed;
}

} // namespace kdstest
