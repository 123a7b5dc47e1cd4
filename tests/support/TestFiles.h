#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

// A program folder of its own for each test: <dir>/zvl and its data files beside it.
class ProgramDir
{
public:
    ProgramDir() : programPath(m_dir.path() + QStringLiteral("/zvl")) {}
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString logPath() const { return programPath + QStringLiteral(".log"); }
    QString tmpPath() const { return programPath + QStringLiteral(".tmp"); }
    QString iniPath() const { return programPath + QStringLiteral(".ini"); }

private:
    QTemporaryDir m_dir;

public:
    const QString programPath;
};

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        qFatal("cannot write test file %s", qPrintable(path));
    }
}

// What another user's file holds and its mode, to show that a write never reached it.
struct FileState
{
    bool exists = false;
    QByteArray bytes;
    mode_t mode = 0;
    bool operator==(const FileState&) const = default;
};

inline FileState stateOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    return {true, readFile(path), st.st_mode};
}
