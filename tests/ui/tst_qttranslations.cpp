/*
 * Checks that installQtTranslations() makes Qt's built-in texts follow a given locale. Each row
 * installs the translations, builds a line edit's standard context menu, compares two entries and
 * a shortcut's key names, and then removes the translators again. They act on the whole
 * application, so a row that left them behind would affect the next.
 */
#include "ui/QtTranslations.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTranslator>

#include <memory>

// Qt's own texts follow the user's language: the context menu every text field and spin box has,
// and the key names in its shortcuts.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void textFieldMenuSpeaksTheUsersLanguage_data();
    void textFieldMenuSpeaksTheUsersLanguage();
};

void TestQtTranslations::textFieldMenuSpeaksTheUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("undo");
    QTest::addColumn<QString>("selectAll");
    QTest::addColumn<QString>("undoKeys");
    QTest::newRow("German") << "de_DE"
                            << "&Rückgängig"
                            << "Alles auswählen"
                            << "Strg+Z";
    QTest::newRow("Austrian German, from the same translation") << "de_AT"
                                                                << "&Rückgängig"
                                                                << "Alles auswählen"
                                                                << "Strg+Z";
    QTest::newRow("no translation: Qt's own English") << "C"
                                                      << "&Undo"
                                                      << "Select All"
                                                      << "Ctrl+Z";
}

void TestQtTranslations::textFieldMenuSpeaksTheUsersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, undo);
    QFETCH(QString, selectAll);
    QFETCH(QString, undoKeys);
    installQtTranslations(QLocale(locale));

    // Built after the translators are installed, because the menu texts are translated when the
    // menu is created.
    QLineEdit edit;
    // The caller owns this menu. Declared after the line edit, it is destroyed first, so the edit
    // does not delete it a second time.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // An entry may carry its shortcut after a tab: "&Undo", tab, "Ctrl+Z" becomes "&Undo".
        texts << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    QVERIFY2(texts.contains(undo), qPrintable(texts.join(QLatin1String(" | "))));
    QVERIFY2(texts.contains(selectAll), qPrintable(texts.join(QLatin1String(" | "))));
    // NativeText gives translated key names; PortableText would give "Ctrl+Z" in every language.
    QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText), undoKeys);

    // Finds the translators as children of the application object. Without this, the last row,
    // "C", could still see German texts.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
