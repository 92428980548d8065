#include "platform/zip_archive.h"

#include <algorithm>
#include <zip.h>

namespace {

// Members larger than this are not ours: neither an event's workbook nor a roster sheet of a
// million rows comes near it.
constexpr zip_uint64_t kMaxMemberBytes = 512ULL * 1024 * 1024;
// Deflate never packs more than about 1032 bytes into one, so a member declaring more than that
// ratio to the whole archive is a lie, and would only make the reader allocate what it says.
constexpr zip_uint64_t kMaxDeflateRatio = 1032;

} // namespace

ZipArchive::ZipArchive(const QByteArray &bytes)
    : m_limit(std::min(kMaxMemberBytes, zip_uint64_t(bytes.size()) * kMaxDeflateRatio))
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_zip)
            zip_source_free(source);
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

qint64 ZipArchive::locate(const char *name) const
{
    if (!m_zip)
        return -1;
    const zip_int64_t index = zip_name_locate(m_zip, name, ZIP_FL_NOCASE);
    if (index >= 0)
        return index;
    // Some Windows tools write member names with backslashes (xl\workbook.xml).
    QByteArray windows(name);
    if (!windows.contains('/'))
        return -1;
    windows.replace('/', '\\');
    return zip_name_locate(m_zip, windows.constData(), ZIP_FL_NOCASE);
}

bool ZipArchive::hasMember(const char *name) const
{
    return locate(name) >= 0;
}

std::optional<quint64> ZipArchive::memberSize(const char *name) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    const qint64 index = locate(name);
    if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    return quint64(stat.size);
}

bool ZipArchive::readMember(const char *name,
                            const std::function<bool(QByteArrayView)> &chunk) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    const qint64 index = locate(name);
    if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || stat.size > m_limit)
        return false;
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    zip_uint64_t total = 0;
    bool whole = true;
    for (;;) {
        const zip_int64_t read = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (read < 0) {
            whole = false;
            break;
        }
        if (read == 0)
            break;
        total += zip_uint64_t(read);
        if (total > stat.size || !chunk(QByteArrayView(buffer.constData(), qsizetype(read)))) {
            whole = false;
            break;
        }
    }
    zip_fclose(file);
    return whole && total == stat.size;
}

std::optional<QByteArray> ZipArchive::member(const char *name) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    const qint64 index = locate(name);
    if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || stat.size > m_limit)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(stat.size));
    if (!readMember(name, [&bytes](QByteArrayView piece) {
            bytes.append(piece);
            return true;
        }))
        return std::nullopt;
    return bytes;
}
