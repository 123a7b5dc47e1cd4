#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>

// The settings file as another program reads it: Python's configparser, keys as they are spelt,
// no interpolation. Section -> key -> value; empty with `error` set when it cannot read the file.
struct PlainIni
{
    QMap<QString, QMap<QString, QString>> sections;
    QString error;
};

inline PlainIni readPlainIni(const QString& path)
{
    static const char* const script = R"(
import configparser, json, sys
p = configparser.RawConfigParser(interpolation=None)
p.optionxform = str
with open(sys.argv[1], encoding='utf-8') as f:
    p.read_file(f)
print(json.dumps({s: dict(p[s]) for s in p.sections()}))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    PlainIni ini;
    if (!python.waitForFinished(30'000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        ini.error = QStringLiteral("configparser: ") + QString::fromUtf8(python.readAllStandardError()) +
                    python.errorString();
        return ini;
    }
    const QJsonObject all = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (auto section = all.begin(); section != all.end(); ++section) {
        const QJsonObject keys = section.value().toObject();
        for (auto key = keys.begin(); key != keys.end(); ++key) {
            ini.sections[section.key()][key.key()] = key.value().toString();
        }
    }
    return ini;
}
