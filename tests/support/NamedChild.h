#pragma once

#include <QObject>

// The child named `name`; a test that looks for a control the window does not have stops here.
template <typename T> T* namedChild(const QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QLatin1String(name));
    if (found == nullptr) {
        qFatal("no %s", name);
    }
    return found;
}
