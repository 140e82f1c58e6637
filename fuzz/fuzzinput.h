// Helpers shared by the fuzz targets: turning libFuzzer's bytes into the
// texts and numbers the parsers take, and a check that reports a broken
// property as a crash (libFuzzer then keeps the input).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

// Consumes the input from the front.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(reinterpret_cast<const char*>(data)), n_(size) {}

    bool empty() const { return n_ == 0; }
    uint8_t byte()
    {
        if (!n_)
            return 0;
        --n_;
        return uint8_t(*p_++);
    }
    // Bytes up to the next separator byte (consumed) or the end.
    QByteArray part(char separator = '\x01')
    {
        const char* end = static_cast<const char*>(std::memchr(p_, separator, n_));
        const size_t len = end ? size_t(end - p_) : n_;
        QByteArray out(p_, qsizetype(len));
        const size_t used = end ? len + 1 : len;
        p_ += used;
        n_ -= used;
        return out;
    }
    QString text(char separator = '\x01') { return QString::fromUtf8(part(separator)); }
    QByteArray rest()
    {
        QByteArray out(p_, qsizetype(n_));
        p_ += n_;
        n_ = 0;
        return out;
    }

private:
    const char* p_;
    size_t n_;
};

// A decimal number text as it is; any other bytes as the raw bits of one.
inline int64_t Int64Of(const QByteArray& bytes)
{
    bool ok = false;
    const qlonglong v = bytes.toLongLong(&ok);
    if (ok)
        return v;
    uint64_t bits = 0;
    for (qsizetype i = 0; i < bytes.size() && i < 8; ++i)
        bits = (bits << 8) | uint8_t(bytes[i]);
    return int64_t(bits);
}
inline double RealOf(const QByteArray& bytes)
{
    bool ok = false;
    const double v = bytes.toDouble(&ok);
    if (ok)
        return v;
    const uint64_t bits = uint64_t(Int64Of(bytes));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

[[noreturn]] inline void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "property broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

inline void Check(bool ok, const char* what, const QString& detail = QString())
{
    if (!ok)
        Fail(what, detail);
}

} // namespace fuzz
