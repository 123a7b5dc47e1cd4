#pragma once

#include <QString>

#include <optional>

class QCommandLineParser;

// `zvl --show WINDOW`: the window of the running program to bring up.
struct ShowRequest
{
    // None asked for: a plain start.
    std::optional<QString> window;
    // For standard error when the name is none of WindowDirectory's; the program then ends with 2.
    QString error;
};

// Adds `--show` and `--help` to the parser.
void addShowOption(QCommandLineParser& parser);
ShowRequest showRequest(const QCommandLineParser& parser);
