#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>

struct zip;

// A zip archive held in memory, read member by member, its members named without regard to case
// (as the package's readers find them) and found whether their folders are separated by "/" or
// by a backslash. Every member is bounded: none may claim more than deflate can pack into the
// archive's own size, so that no archive can make a reader allocate far more than it holds.
class ZipArchive
{
public:
    explicit ZipArchive(const QByteArray &bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    bool hasMember(const char *name) const;
    // The whole member; nullopt when it is missing, too large or cannot be unpacked.
    std::optional<QByteArray> member(const char *name) const;
    // Hands the member to `chunk` piece by piece (64 KiB at most), so a large one is never held
    // whole; `chunk` returns false to stop. False when the member is missing, too large or broken.
    bool readMember(const char *name, const std::function<bool(QByteArrayView)> &chunk) const;
    // The member's unpacked size; nullopt when it is missing.
    std::optional<quint64> memberSize(const char *name) const;
    // The largest member this archive may unpack.
    quint64 memberLimit() const { return m_limit; }

private:
    // The member's index: its name as given, or with backslashes for slashes; -1 when missing.
    qint64 locate(const char *name) const;

    quint64 m_limit;
    zip *m_zip = nullptr;
};
