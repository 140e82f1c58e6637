/*
 * Keeps MediaInfo readings in a bounded store keyed by path. FileIdentityOf stats the file. Find
 * hands back a kept reading only while that stat still matches and, when asked, the reading holds
 * a report. Keep inserts or refreshes an entry and drops the oldest ones past capacity. One mutex
 * guards the map, the insertion order and both counters, so each public call is atomic on its own.
 */
#include "support/mediainforeadings.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace varnello {

std::optional<TFileIdentity> FileIdentityOf(const QString& fileName)
{
    // Zero-initialised so failure paths read nothing undefined; a name that does not encode,
    // cannot be stat'ed or is not a regular file (directory, device, fifo) gives nullopt, which
    // Find counts as a miss.
    struct stat st {};
    const QByteArray name = QFile::encodeName(fileName);
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    TFileIdentity id;
    id.Device = static_cast<uint64_t>(st.st_dev);
    id.Inode = static_cast<uint64_t>(st.st_ino);
    id.Size = static_cast<int64_t>(st.st_size);
    // Seconds and nanoseconds folded into one count, e.g. 5 s and 250 ns give 5000000250; Find
    // needs every field to equal the kept identity.
    id.ModifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ChangedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

QString TMediaInfoReading::Question(int streamKind, int streamNumber, const QString& parameter)
{
    return QString::number(streamKind) + QLatin1Char('/') + QString::number(streamNumber) + QLatin1Char('/') +
           parameter;
}

std::shared_ptr<const TMediaInfoReading> TMediaInfoReadings::Find(const QString& fileName, bool withReport) const
{
    const std::optional<TFileIdentity> now = FileIdentityOf(fileName);
    // The stat runs before the lock, so disk access never holds other threads waiting.
    const std::lock_guard<std::mutex> guard(lock_);
    const auto it = byName_.constFind(fileName);
    // Four ways to miss: no entry, the file is gone or unreadable now, its identity changed, or a
    // report is wanted and the kept reading has none.
    if (it == byName_.constEnd() || !now || (*it)->File != *now || (withReport && !(*it)->HasReport)) {
        ++misses_;
        return nullptr;
    }
    ++hits_;
    return *it;
}

void TMediaInfoReadings::Keep(const QString& fileName, std::shared_ptr<const TMediaInfoReading> reading)
{
    // A null reading or zero capacity keeps nothing, so Find keeps missing.
    if (!reading || capacity_ == 0)
        return;
    const std::lock_guard<std::mutex> guard(lock_);
    // A re-kept name leaves its old place so order_ holds each name once and the entry counts as
    // newest; the search is linear in the count kept.
    if (byName_.contains(fileName))
        order_.erase(std::find(order_.begin(), order_.end(), fileName));
    byName_.insert(fileName, std::move(reading));
    order_.push_back(fileName);
    // Eviction goes by insertion age, not use: Find does not reorder, so a reading found often
    // still goes first once it is the oldest.
    while (order_.size() > capacity_) {
        byName_.remove(order_.front());
        order_.pop_front();
    }
}

size_t TMediaInfoReadings::Size() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    return order_.size();
}

uint64_t TMediaInfoReadings::Hits() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    return hits_;
}

uint64_t TMediaInfoReadings::Misses() const
{
    const std::lock_guard<std::mutex> guard(lock_);
    return misses_;
}

} // namespace varnello
