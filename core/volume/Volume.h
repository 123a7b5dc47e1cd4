#pragma once

#include <QString>
#include <QtGlobal>

// Bytes a period's links received and sent.
struct Volume
{
    qint64 received = 0;
    qint64 sent = 0;

    qint64 total() const { return received + sent; }
    Volume& operator+=(const Volume& other)
    {
        received += other.received;
        sent += other.sent;
        return *this;
    }
    bool operator==(const Volume&) const = default;
};

// As tariffs count: "50,0 MB" below a gigabyte, "10,2 GB" from it on (1 MB = 10^6 bytes,
// 1 GB = 10^9 bytes), one decimal after a German comma.
QString volumeText(qint64 bytes);
