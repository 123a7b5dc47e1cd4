#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QString Source = QStringLiteral(ZVL_SOURCE_DIR);
const QStringList Documents{QStringLiteral("README.md"), QStringLiteral("HACKING.md")};
// Where a path in the documents begins: the folders of the tree, and its files at the top.
const QStringList TopFolders{"bench/",    "cli/",       "core/",    "db/",       "debian/", "desktop/",
                             "platform/", "resources/", "scripts/", "settings/", "tests/",  "ui/"};
const QStringList TopFiles{"CMakeLists.txt", "LICENSE", "zvl.cpp", ".clang-format", ".clang-tidy"};

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList backticked(const QString& text)
{
    static const QRegularExpression code(QStringLiteral("`([^`\\n]+)`"));
    QStringList spans;
    for (const QRegularExpressionMatch& m : code.globalMatch(text)) {
        spans << m.captured(1);
    }
    return spans;
}

// A path of the tree, as the documents write them: a folder with its slash, a file, or a unit
// without its extension (`core/log/LogLine` for LogLine.h and LogLine.cpp). Placeholders and
// paths of the build tree or the machine are no paths of the tree.
bool isTreePath(const QString& span)
{
    if (span.contains(u' ') || span.contains(u'<') || span.contains(u'*') || span.contains(u'(')) {
        return false;
    }
    if (TopFiles.contains(span)) {
        return true;
    }
    return std::any_of(TopFolders.begin(), TopFolders.end(),
                       [&span](const QString& folder) { return span.startsWith(folder); });
}

QStringList filesOf(const QString& path)
{
    const QString full = Source + u'/' + path;
    if (path.endsWith(u'/')) {
        return QFileInfo(full).isDir() ? QStringList{full} : QStringList{};
    }
    QStringList found;
    for (const QString& candidate : {full, full + QStringLiteral(".h"), full + QStringLiteral(".cpp")}) {
        if (QFileInfo(candidate).isFile() || QFileInfo(candidate).isDir()) {
            found << candidate;
        }
    }
    return found;
}

// A name of the code: an identifier in mixed case or with an underscore, or a qualified one
// (`Recorder::begin`). Plain words (`gsm`, `nobody`), constants in capitals and prefixes (`m_`)
// are left alone.
bool isCodeName(const QString& span)
{
    static const QRegularExpression identifier(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)*$"));
    if (!identifier.match(span).hasMatch() || span.endsWith(u'_')) {
        return false;
    }
    const bool mixedCase = span.contains(QRegularExpression(QStringLiteral("[a-z]"))) &&
                           span.contains(QRegularExpression(QStringLiteral("[A-Z]")));
    return mixedCase || span.contains(u'_') || span.contains(QStringLiteral("::"));
}

bool containsWord(const QString& text, const QString& word)
{
    return text.contains(QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_])") +
                                            QRegularExpression::escape(word) +
                                            QStringLiteral("(?![A-Za-z0-9_])")));
}

// Everything the tree holds but the documents, this test and the build trees: where a code name
// must occur.
const QString& treeText()
{
    static const QString text = [] {
        QString all;
        QDirIterator it(Source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(Source).relativeFilePath(path);
            if (relative.startsWith(QStringLiteral("build")) || relative.startsWith(QStringLiteral(".git")) ||
                relative == QStringLiteral("tests/docs/tst_readme.cpp") || Documents.contains(relative) ||
                it.fileInfo().size() > 2'000'000) {
                continue;
            }
            all += readText(path) + u'\n';
        }
        return all;
    }();
    return text;
}

// The rows of a document's table under `heading`: the cells of each row after the header.
QList<QStringList> tableRows(const QString& text, const QString& heading)
{
    const qsizetype at = text.indexOf(QStringLiteral("\n## ") + heading + u'\n');
    if (at < 0) {
        return {};
    }
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), at + 4);
    QList<QStringList> rows;
    bool header = true;
    for (const QString& line : text.mid(at, end < 0 ? -1 : end - at).split(u'\n')) {
        if (!line.startsWith(u'|')) {
            header = true;
            continue;
        }
        if (line.startsWith(QStringLiteral("|---"))) {
            header = false;
            continue;
        }
        if (!header) {
            rows << line.split(u'|').mid(1, 3);
        }
    }
    return rows;
}

} // namespace

// The paths and code names of the developers' documents are the tree's: one renamed or removed
// without its mention fails here.
class TestReadme : public QObject
{
    Q_OBJECT

private slots:
    void everyPathNamedIsInTheTree_data();
    void everyPathNamedIsInTheTree();
    void everyCodeNameOccursInTheTree_data();
    void everyCodeNameOccursInTheTree();
    void everyNameOfTheNamesTableIsWhereItSays();
};

void TestReadme::everyPathNamedIsInTheTree_data()
{
    QTest::addColumn<QString>("path");
    QSet<QString> seen;
    for (const QString& document : Documents) {
        for (const QString& span : backticked(readText(Source + u'/' + document))) {
            if (isTreePath(span) && !seen.contains(span)) {
                seen.insert(span);
                QTest::newRow(qPrintable(document + u' ' + span)) << span;
            }
        }
    }
    QVERIFY(seen.size() > 20);
}

void TestReadme::everyPathNamedIsInTheTree()
{
    QFETCH(QString, path);
    QVERIFY2(!filesOf(path).isEmpty(), qPrintable(path + QStringLiteral(" is not in the tree")));
}

void TestReadme::everyCodeNameOccursInTheTree_data()
{
    QTest::addColumn<QString>("name");
    QSet<QString> seen;
    for (const QString& document : Documents) {
        for (const QString& span : backticked(readText(Source + u'/' + document))) {
            if (!isTreePath(span) && isCodeName(span) && !seen.contains(span)) {
                seen.insert(span);
                QTest::newRow(qPrintable(document + u' ' + span)) << span;
            }
        }
    }
    QVERIFY(seen.size() > 50);
}

void TestReadme::everyCodeNameOccursInTheTree()
{
    QFETCH(QString, name);
    QVERIFY2(containsWord(treeText(), name),
             qPrintable(name + QStringLiteral(" occurs nowhere in the tree")));
}

// Each name of a row is found in one of the files the row names (a folder: among its files' names).
void TestReadme::everyNameOfTheNamesTableIsWhereItSays()
{
    const QString hacking = readText(Source + QStringLiteral("/HACKING.md"));
    const QList<QStringList> rows = tableRows(hacking, QStringLiteral("Names"));
    QVERIFY(rows.size() > 10);
    for (const QStringList& row : rows) {
        QString where;
        for (const QString& path : backticked(row.value(2))) {
            for (const QString& file : filesOf(path)) {
                where +=
                    QFileInfo(file).isDir() ? QDir(file).entryList(QDir::Files).join(u'\n') : readText(file);
            }
        }
        QVERIFY2(!where.isEmpty(), qPrintable(row.value(2) + QStringLiteral(": no such file")));
        for (const QString& name : backticked(row.value(0))) {
            QVERIFY2(containsWord(where, name),
                     qPrintable(name + QStringLiteral(" is not in ") + row.value(2)));
        }
    }
}

QTEST_GUILESS_MAIN(TestReadme)
#include "tst_readme.moc"
