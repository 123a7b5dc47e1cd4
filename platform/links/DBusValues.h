#pragma once

#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Typed readers of the values D-Bus peers send. Every value is checked for its type: a reply of
// another shape is no reason to crash, and what it says is not known (nothing).
namespace DBusValues {

// The value inside a variant ("v"); anything else as it is.
QVariant unwrapped(const QVariant& v);

std::optional<QString> stringValue(const QVariant& v);
std::optional<uint> uintValue(const QVariant& v);
std::optional<QString> objectPath(const QVariant& v);
// Whether `v` is a still marshalled value of that D-Bus signature ("a{sv}").
bool hasSignature(const QVariant& v, const char* signature);
// Object paths ("ao") in their order, without repeats and without the "/" that stands for none.
std::optional<QStringList> objectPaths(const QVariant& v);
// A property map ("a{sv}").
std::optional<QVariantMap> propertyMap(const QVariant& v);

// The one value a reply carries; nothing for an error or a reply of another shape.
std::optional<QVariant> soleValue(const QDBusMessage& reply);
// Whether an error says that nobody owns the name called.
bool isAbsent(const QString& errorName);

// org.freedesktop.DBus.Properties.PropertiesChanged
struct PropertiesChange
{
    QString interface;
    QVariantMap changed;
    QStringList invalidated;
};
std::optional<PropertiesChange> propertiesChange(const QDBusMessage& message);

} // namespace DBusValues
