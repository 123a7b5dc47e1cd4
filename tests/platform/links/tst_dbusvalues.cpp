/*
 * Checks how D-Bus values are read: as a string, an unsigned number or object paths, as a change
 * of properties, and as the one value of a reply. The readers get values of the type they accept
 * and near misses, and must give nothing for the latter instead of converting them. The variants
 * and messages are built by hand, so no bus is needed.
 */
#include "platform/links/DBusValues.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace DBusValues;

class TestDBusValues : public QObject
{
    Q_OBJECT

private slots:
    void valuesOfAnotherTypeAreNotKnown_data();
    void valuesOfAnotherTypeAreNotKnown();
    void objectPathsKeepTheirOrderWithoutNoneAndRepeats();
    void propertiesChangedIsReadOnlyInItsOwnShape();
    void aReplyCarriesOneValueOrNone();
};

void TestDBusValues::valuesOfAnotherTypeAreNotKnown_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("string");
    QTest::addColumn<int>("number"); // -1: none
    QTest::addColumn<QString>("path");
    // Stands for an empty optional, so that a missing value cannot pass for an empty string.
    const QString none = u"<none>"_s;
    QTest::newRow("string") << QVariant(u"Telekom"_s) << u"Telekom"_s << -1 << none;
    QTest::newRow("uint") << QVariant(uint(2)) << none << 2 << none;
    // QVariant would convert this int to uint on request; the reader must go by the stored type,
    // so the expected number is -1.
    QTest::newRow("int is no uint") << QVariant(2) << none << -1 << none;
    QTest::newRow("object path") << QVariant::fromValue(QDBusObjectPath(u"/a/b"_s)) << none << -1
                                 << u"/a/b"_s;
    QTest::newRow("string is no path") << QVariant(u"/a/b"_s) << u"/a/b"_s << -1 << none;
    QTest::newRow("wrapped string, unwrapped")
        << unwrapped(QVariant::fromValue(QDBusVariant(u"x"_s))) << u"x"_s << -1 << none;
    QTest::newRow("wrapped string, as it came")
        << QVariant::fromValue(QDBusVariant(u"x"_s)) << none << -1 << none;
}

void TestDBusValues::valuesOfAnotherTypeAreNotKnown()
{
    QFETCH(QVariant, value);
    QFETCH(QString, string);
    QFETCH(int, number);
    QFETCH(QString, path);
    QCOMPARE(stringValue(value).value_or(u"<none>"_s), string);
    QCOMPARE(uintValue(value) ? int(*uintValue(value)) : -1, number);
    QCOMPARE(objectPath(value).value_or(u"<none>"_s), path);
}

void TestDBusValues::objectPathsKeepTheirOrderWithoutNoneAndRepeats()
{
    const QList<QDBusObjectPath> paths{QDBusObjectPath(u"/b"_s), QDBusObjectPath(u"/"_s),
                                       QDBusObjectPath(u"/a"_s), QDBusObjectPath(u"/b"_s)};
    // Of /b, /, /a, /b the first /b and /a remain, in the order they came; "/" is the customary
    // D-Bus path for no object.
    QCOMPARE(objectPaths(QVariant::fromValue(paths)), (QStringList{u"/b"_s, u"/a"_s}));
    QCOMPARE(objectPaths(QVariant(QStringList{u"/a"_s})), std::nullopt);
}

void TestDBusValues::propertiesChangedIsReadOnlyInItsOwnShape()
{
    const QVariantMap changed{{u"State"_s, uint(2)}};
    auto message =
        QDBusMessage::createSignal(u"/a"_s, u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
    message.setArguments({u"org.example.I"_s, changed, QStringList{u"Id"_s}});
    const auto change = propertiesChange(message);
    QVERIFY(change);
    QCOMPARE(change->interface, u"org.example.I"_s);
    QCOMPARE(change->changed, changed);
    QCOMPARE(change->invalidated, QStringList{u"Id"_s});

    // From here one argument at a time is out of shape: a string in place of the list, then no
    // third argument, then a number as the interface name.
    message.setArguments({u"org.example.I"_s, changed, u"Id"_s});
    QVERIFY(!propertiesChange(message));
    message.setArguments({u"org.example.I"_s, changed});
    QVERIFY(!propertiesChange(message));
    message.setArguments({uint(1), changed, QStringList()});
    QVERIFY(!propertiesChange(message));
}

void TestDBusValues::aReplyCarriesOneValueOrNone()
{
    const auto call = QDBusMessage::createMethodCall(u"org.example"_s, u"/"_s, u"org.example.I"_s, u"Get"_s);
    // An empty result becomes an invalid QVariant, which differs from uint 7 and so fails the
    // comparison.
    QCOMPARE(soleValue(call.createReply(QVariant(uint(7)))).value_or(QVariant()), QVariant(uint(7)));
    QVERIFY(!soleValue(call.createReply(QVariantList{1, 2})));
    QVERIFY(!soleValue(call.createErrorReply(u"org.freedesktop.DBus.Error.Failed"_s, u"no"_s)));
    QVERIFY(isAbsent(u"org.freedesktop.DBus.Error.ServiceUnknown"_s));
    QVERIFY(!isAbsent(u"org.freedesktop.DBus.Error.Failed"_s));
}

QTEST_GUILESS_MAIN(TestDBusValues)
#include "tst_dbusvalues.moc"
