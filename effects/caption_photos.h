#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

class PhotoLoader;

// Winners' photos beside their lines of the scrolling results: the photo file of each line that
// has one, and the thumbnails of the lines near the band, decoded off the UI thread at the size
// shown. Only those lines' thumbnails are kept: the band's and a few about to enter it.
class CaptionPhotos : public QObject
{
    Q_OBJECT
public:
    // The lines below the band whose thumbnails are decoded before they enter it.
    static constexpr qsizetype kLinesAhead = 8;

    explicit CaptionPhotos(QObject *parent = nullptr);
    ~CaptionPhotos() override;

    // The photo file of each line with one, by the line's index; the thumbnails of before are
    // forgotten. Empty: no line shows a photo.
    void setLinePhotos(const QHash<qsizetype, QString> &files);
    void clear() { setLinePhotos({}); }
    bool isEmpty() const { return m_files.isEmpty(); }
    bool hasPhoto(qsizetype line) const { return m_files.contains(line); }
    QString fileOf(qsizetype line) const { return m_files.value(line); }

    // The frame shows lines `first` … `last` with thumbnails of `size`: theirs and the next
    // kLinesAhead lines' are decoded (each once), the others' dropped.
    void follow(qsizetype first, qsizetype last, const QSize &size);
    // The line's thumbnail at the size followed; null while it is decoded, or when it has none.
    QImage thumbnail(qsizetype line) const { return m_thumbnails.value(line); }
    // How many thumbnails are kept now.
    qsizetype keptCount() const { return m_thumbnails.size(); }
    // Until every decode asked for has ended (tests, benchmarks).
    void waitForDone();

private:
    bool wanted(qsizetype line) const { return line >= m_first && line <= m_last + kLinesAhead; }

    QHash<qsizetype, QString> m_files;
    QHash<qsizetype, QImage> m_thumbnails;
    QSet<qsizetype> m_asked;      // decodes asked for, not yet arrived
    QSet<qsizetype> m_unreadable; // files that could not be decoded after all
    QSize m_size;
    qsizetype m_first = 0;
    qsizetype m_last = -1;
    PhotoLoader *m_loader = nullptr; // made at the first photo asked for
    quint64 m_request = 0;
};
