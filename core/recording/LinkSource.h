#pragma once

#include <QString>
#include <QStringList>

// One look at the system's active dial-up links.
struct LinkPoll
{
    bool ok = false;        // the enumeration succeeded; a failed poll changes nothing
    int count = 0;          // active links
    QString entryName;      // name of the first one
    QStringList interfaces; // the IP interfaces of all of them, as far as known
};

class LinkSource
{
public:
    virtual ~LinkSource() = default;
    virtual LinkPoll poll() = 0;
};
