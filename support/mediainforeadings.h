// What the MediaInfo library answered about a file, kept so that a second
// reading of the same unchanged file costs nothing: the list reads each file
// when it is added, and the batch reads it again right before converting.
//
// A reading is the list of questions asked (stream kind, stream number,
// parameter) with the library's answers, and the text report when one was
// built. Laying a kept reading over a file's facts asks the same questions
// and gets the same answers, so the result is the one a fresh reading gives.
//
// A reading is kept under the file's path with its identity at the time
// (device, inode, size, modification and change times); a file that changed
// in any of these is read again. The store holds a bounded number of
// readings (the oldest go first) and is safe to use from several threads.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace varnello {

struct TFileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = -1;
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// The identity of a file as it is now; empty when it cannot be read.
std::optional<TFileIdentity> FileIdentityOf(const QString& fileName);

struct TMediaInfoReading {
    TFileIdentity File;
    QHash<QString, QString> Answers; // question key -> answer
    bool HasReport = false;
    QString Report;

    static QString Question(int streamKind, int streamNumber, const QString& parameter);
};

class TMediaInfoReadings {
public:
    explicit TMediaInfoReadings(size_t capacity = 2000) : capacity_(capacity) {}

    // The reading kept for fileName when the file is still the one that was
    // read (and it holds the text report when withReport asks for it).
    std::shared_ptr<const TMediaInfoReading> Find(const QString& fileName, bool withReport) const;
    void Keep(const QString& fileName, std::shared_ptr<const TMediaInfoReading> reading);

    size_t Size() const;
    // How many readings were given out by Find, and how many were asked for
    // and not there (or stale).
    uint64_t Hits() const;
    uint64_t Misses() const;

private:
    mutable std::mutex lock_;
    size_t capacity_;
    QHash<QString, std::shared_ptr<const TMediaInfoReading>> byName_;
    std::deque<QString> order_; // oldest first
    mutable uint64_t hits_ = 0;
    mutable uint64_t misses_ = 0;
};

} // namespace varnello
