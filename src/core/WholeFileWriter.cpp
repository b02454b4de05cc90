#include "core/WholeFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {

const std::string passingMark = ".part";
const size_t passingDigits = 16;
// Names already taken are passed over; this many in a row means something else is wrong.
const int passingNameTries = 64;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Digits drawn anew for every name: from the system's random source, or where it gives none from
// the process, the time and a count, so that no two writers try the same names in step.
std::string freshDigits() {
    uint64_t value = 0;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value)) {
        static std::atomic<uint64_t> count{0};
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        value = (uint64_t(getpid()) << 32) ^ (uint64_t(now.tv_sec) << 20) ^ uint64_t(now.tv_nsec) ^
                (++count * 0x9E3779B97F4A7C15ull);
    }
    static const char hex[] = "0123456789abcdef";
    std::string digits(passingDigits, '0');
    for (size_t i = 0; i < passingDigits; ++i) digits[i] = hex[(value >> (4 * i)) & 15];
    return digits;
}

bool allOf(const std::string& text, size_t from, size_t to, bool (*kind)(char)) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (!kind(text[i])) return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

// A passing name of the file `fileName`: the name, ".part" and either "-" and the digits a writer
// draws, or "<process id>-<count>" as writers once named them.
bool isPassingNameOf(const std::string& name, const std::string& fileName) {
    const size_t start = fileName.size() + passingMark.size();
    if (name.size() <= start || name.compare(0, fileName.size(), fileName) != 0 ||
        name.compare(fileName.size(), passingMark.size(), passingMark) != 0)
        return false;
    if (name[start] == '-') return name.size() == start + 1 + passingDigits && allOf(name, start + 1, name.size(), isHexDigit);
    const size_t dash = name.find('-', start);
    return dash != std::string::npos && allOf(name, start, dash, isDigit) && allOf(name, dash + 1, name.size(), isDigit);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the passing files of `fileName` that no writer holds any more. A writer holds its
// passing file locked from before its first byte until it is renamed or removed, so one whose lock
// can be taken was left by a writer that ended first. Whatever cannot be opened or locked (another
// user's file, a file system without locks) stays.
void removeLeftovers(const std::string& folder, const std::string& fileName) {
    DIR* entries = opendir(folder.c_str());
    if (!entries) return;
    const int at = dirfd(entries);
    while (const dirent* entry = readdir(entries)) {
        const char* name = entry->d_name;
        if (!isPassingNameOf(name, fileName)) continue;
        struct stat named {};
        if (fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) continue;
        const int leftover = openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (leftover < 0) continue;
        struct stat opened {};
        // Still the file under that name once it is held: it is no one's.
        if (flock(leftover, LOCK_EX | LOCK_NB) == 0 && fstat(leftover, &opened) == 0 &&
            fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
            unlinkat(at, name, 0);
        close(leftover);
    }
    closedir(entries);
}

// Takes the lock on the passing file just made. False when it is not this writer's to write: a
// writer removing leftovers took the file in the moment before the lock. Where the file system
// has no locks the file is written unlocked; no one can then take it for a leftover either.
bool holdAsOwn(int fd, const std::string& passing) {
    int locked;
    do locked = flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EWOULDBLOCK) return false;
    struct stat opened {}, named {};
    return fstat(fd, &opened) == 0 && lstat(passing.c_str(), &named) == 0 && sameFile(opened, named);
}

}  // namespace

WholeFileWriter::WholeFileWriter(std::string path) : target(std::move(path)) {
    removeLeftovers(folderOf(target), fileNameOf(target));
    int error = EEXIST;
    for (int tries = 0; tries < passingNameTries && !file; ++tries) {
        passing = target + passingMark + "-" + freshDigits();
        // O_EXCL: never opens a file that is already there.
        const int fd = open(passing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            if (error == EEXIST || error == EINTR) continue;
            break;
        }
        if (!holdAsOwn(fd, passing)) {
            close(fd);
            continue;
        }
        // The lock stays with `held` until the file is renamed or removed; the stream closes its
        // own copy, so that finish() learns of every write's fate before the rename.
        const int writing = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        file = writing >= 0 ? fdopen(writing, "wb") : nullptr;
        if (!file) {
            error = errno;
            if (writing >= 0) close(writing);
            unlink(passing.c_str());
            close(fd);
            break;
        }
        held = fd;
    }
    if (!file) fail(error);
}

WholeFileWriter::~WholeFileWriter() {
    if (file) {
        std::fclose(file);
        file = nullptr;
        std::remove(passing.c_str());
    }
    release();
}

void WholeFileWriter::release() {
    if (held >= 0) close(held);
    held = -1;
}

void WholeFileWriter::fail(int error) {
    if (!failed) firstError = error;
    failed = true;
}

bool WholeFileWriter::write(const void* data, size_t size) {
    if (!file) return false;
    if (size == 0) return true;
    errno = 0;
    if (std::fwrite(data, 1, size, file) == size) return true;
    fail(errno);
    return false;
}

bool WholeFileWriter::finish() {
    if (done) return placed;
    done = true;
    if (!file) return false;
    errno = 0;
    if (std::fclose(file) != 0) fail(errno);
    file = nullptr;
    if (!failed) {
        errno = 0;
        if (std::rename(passing.c_str(), target.c_str()) != 0) fail(errno);
    }
    if (failed) std::remove(passing.c_str());
    release();
    placed = !failed;
    return placed;
}
