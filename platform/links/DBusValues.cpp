/*
 * Turns loosely typed D-Bus values into optionals by comparing the exact metatype first, so
 * nothing is converted from a merely similar type. Containers may arrive already demarshalled or
 * still as a QDBusArgument, and the readers for path lists and property maps take both. The reader
 * for property changes builds on the others and rejects the whole message when one part has the
 * wrong shape.
 */
#include "platform/links/DBusValues.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace DBusValues {

// Takes off one layer only: a variant inside a variant comes back still wrapped.
QVariant unwrapped(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
}

std::optional<QString> stringValue(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<QString>() ? std::optional(v.toString()) : std::nullopt;
}

// An int or a 64-bit number gives nothing, though QVariant itself could convert it.
std::optional<uint> uintValue(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<uint>() ? std::optional(v.toUInt()) : std::nullopt;
}

std::optional<QString> objectPath(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<QDBusObjectPath>()
               ? std::optional(v.value<QDBusObjectPath>().path())
               : std::nullopt;
}

bool hasSignature(const QVariant& v, const char* signature)
{
    return v.metaType() == QMetaType::fromType<QDBusArgument>() &&
           v.value<QDBusArgument>().currentSignature() == QLatin1String(signature);
}

std::optional<QStringList> objectPaths(const QVariant& v)
{
    QList<QDBusObjectPath> paths;
    if (v.metaType() == QMetaType::fromType<QList<QDBusObjectPath>>()) {
        paths = v.value<QList<QDBusObjectPath>>();
    } else if (hasSignature(v, "ao")) {
        v.value<QDBusArgument>() >> paths;
    } else {
        return std::nullopt;
    }
    // The paths "/", "/a", "/b", "/a" become "/a", "/b". An empty array, or one of "/" alone,
    // gives an empty list, which is not the same as nothing.
    QStringList result;
    for (const QDBusObjectPath& p : paths) {
        if (p.path() != u"/"_s && !result.contains(p.path())) {
            result.append(p.path());
        }
    }
    return result;
}

std::optional<QVariantMap> propertyMap(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<QVariantMap>()) {
        return v.toMap();
    }
    return hasSignature(v, "a{sv}") ? std::optional(qdbus_cast<QVariantMap>(v)) : std::nullopt;
}

std::optional<QVariant> soleValue(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1
               ? std::optional(reply.arguments().constFirst())
               : std::nullopt;
}

bool isAbsent(const QString& errorName)
{
    return errorName == u"org.freedesktop.DBus.Error.ServiceUnknown"_s ||
           errorName == u"org.freedesktop.DBus.Error.NameHasNoOwner"_s;
}

std::optional<PropertiesChange> propertiesChange(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The count is tested first because the right-hand side already reads the third argument.
    if (args.size() != 3 || args[2].metaType() != QMetaType::fromType<QStringList>()) {
        return std::nullopt;
    }
    const auto interface = stringValue(args[0]);
    const auto changed = propertyMap(args[1]);
    if (!interface || !changed) {
        return std::nullopt;
    }
    return PropertiesChange{*interface, *changed, args[2].toStringList()};
}

} // namespace DBusValues
