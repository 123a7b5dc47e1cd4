/*
 * Converts the structs of the tray protocols to and from D-Bus arguments, and icons to the pixel
 * layouts those protocols carry. Each pair of operators writes and reads the same fields in the
 * same order; that order is the D-Bus signature the other side checks, so a field moved in one
 * place breaks the exchange. Qt DBus finds the operators only after
 * registerNotificationDBusTypes() has run, which includes values packed into a QVariant.
 */
#include "platform/tray/DBusTypes.h"

#include <QDBusMetaType>
#include <QIcon>
#include <QImage>
#include <QtEndian>

// Goes out as (iiay): the QByteArray becomes an array of bytes, not a string.
QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& pixmap)
{
    arg.beginStructure();
    arg << pixmap.width << pixmap.height << pixmap.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& pixmap)
{
    arg.beginStructure();
    arg >> pixmap.width >> pixmap.height >> pixmap.argb;
    arg.endStructure();
    return arg;
}

// Goes out as (sa(iiay)ss); the pixmap list is written through the SniPixmap operator.
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& tip)
{
    arg.beginStructure();
    arg << tip.iconName << tip.iconPixmaps << tip.title << tip.description;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& tip)
{
    arg.beginStructure();
    arg >> tip.iconName >> tip.iconPixmaps >> tip.title >> tip.description;
    arg.endStructure();
    return arg;
}

// The children travel as variants, each holding an entry of the same shape.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayoutItem& item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    // The element type is named up front so that an entry without children still sends a
    // well-formed empty array of variants.
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children) {
        // A D-Bus signature cannot contain itself, hence the variant. Writing it calls this
        // operator again for the child, so the whole tree goes out depth first.
        arg << QDBusVariant(QVariant::fromValue(child));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayoutItem& item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    // The target may already hold children from earlier use; without this the ones read would be
    // added to them.
    item.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        DBusMenuLayoutItem childItem;
        // Qt DBus hands over a struct inside a variant undecoded, as a QDBusArgument. Reading from
        // that calls this operator again for the child's own children.
        qvariant_cast<QDBusArgument>(child.variant()) >> childItem;
        item.children.append(childItem);
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemProperties& item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemProperties& item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemKeys& item)
{
    arg.beginStructure();
    arg << item.id << item.names;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemKeys& item)
{
    arg.beginStructure();
    arg >> item.id >> item.names;
    arg.endStructure();
    return arg;
}

// Goes out as (isvu); `data` stays a QDBusVariant so that its content may be of any type.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& event)
{
    arg.beginStructure();
    arg << event.id << event.eventId << event.data << event.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& event)
{
    arg.beginStructure();
    arg >> event.id >> event.eventId >> event.data >> event.timestamp;
    arg.endStructure();
    return arg;
}

void registerNotificationDBusTypes()
{
    // A list needs its own registration besides that of its element, since each is a separate type
    // to Qt DBus.
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmapList>();
    qDBusRegisterMetaType<SniToolTip>();
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemProperties>();
    qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<DBusMenuItemKeysList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEventList>();
    qDBusRegisterMetaType<NotificationImage>();
    // Qt DBus looks a slot's or signal's parameter types up by the names written in its
    // declaration; a list known only as QList<...> leaves the method out of the bus unseen.
    qRegisterMetaType<SniPixmapList>("SniPixmapList");
    qRegisterMetaType<DBusMenuItemPropertiesList>("DBusMenuItemPropertiesList");
    qRegisterMetaType<DBusMenuItemKeysList>("DBusMenuItemKeysList");
    qRegisterMetaType<DBusMenuEventList>("DBusMenuEventList");
}

// Goes out as (iiibiiay), with the row stride before the alpha flag.
QDBusArgument& operator<<(QDBusArgument& arg, const NotificationImage& image)
{
    arg.beginStructure();
    arg << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
        << image.channels << image.data;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, NotificationImage& image)
{
    arg.beginStructure();
    arg >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample >>
        image.channels >> image.data;
    arg.endStructure();
    return arg;
}

NotificationImage notificationImage(const QIcon& icon)
{
    // RGBA8888 is defined by byte order, so the bytes can be sent as they lie on any machine,
    // unlike the words in sniPixmaps(). An icon without an image gives a null one here, and the
    // caller then gets a width of 0.
    const QImage image = icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) {
        return {};
    }
    // The size comes from the image because an icon may answer with less than was asked. A 48x48
    // image has a stride of 48 * 4 = 192 and 9216 bytes; QByteArray copies them, so they outlive
    // `image`.
    return NotificationImage{
        image.width(),
        image.height(),
        int(image.bytesPerLine()),
        true,
        8,
        4,
        QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())};
}

SniPixmapList sniPixmaps(const QIcon& icon)
{
    SniPixmapList pixmaps;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            continue;
        }
        // The buffer may start uninitialized because the loops fill it exactly: ARGB32 takes 4
        // bytes a pixel without padding, so 22x22 gives 1936 bytes, or 484 words.
        SniPixmap pixmap{image.width(), image.height(), QByteArray(image.sizeInBytes(), Qt::Uninitialized)};
        // QImage keeps each pixel as a native 32-bit word; the protocol wants its bytes A, R, G, B.
        auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
        // On a little-endian machine the pixel 0xFF102030 lies in memory as 30 20 10 FF and is
        // written as FF 10 20 30; on a big-endian one it is copied unchanged.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                *out++ = qToBigEndian(line[x]);
            }
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}
