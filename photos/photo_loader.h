#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QThreadPool>
#include <atomic>

// Decodes a round's photos off the UI thread, at the size the stage shows them. Only the latest
// request's photos arrive: a new round, or none, drops what an earlier one still decodes.
class PhotoLoader : public QObject
{
    Q_OBJECT
public:
    explicit PhotoLoader(QObject *parent = nullptr);
    ~PhotoLoader() override;

    // `paths`: one per slot, empty for a slot without a photo. Returns the request's number.
    quint64 load(const QStringList &paths, const QSize &cell);
    // One more photo for the latest request, nothing of it dropped: for a caller that asks for
    // its photos a few at a time (the scrolling results, as lines come near). Returns the
    // request's number.
    quint64 loadAlso(int slot, const QString &path, const QSize &cell);
    void cancel() { ++m_request; }
    // Until every decode started has ended (tests, benchmarks, closing).
    void waitForDone() { m_pool.waitForDone(); }

signals:
    // A slot's photo, null when the file could not be decoded after all.
    void decoded(quint64 request, int slot, const QImage &photo);

private:
    // One photo decoded off the UI thread; it arrives only while `request` is the latest.
    void decode(quint64 request, int slot, const QString &path, const QSize &cell);

    QThreadPool m_pool;
    std::atomic<quint64> m_request{0};
};
