#pragma once

#include <QString>

#include <stdexcept>

// Failures the program does not expect. Each carries its German text for the standard error report;
// handlers let it travel up to the one place that shows it (see ErrorReport.h).
class ZvlError : public std::runtime_error
{
public:
    explicit ZvlError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Text that is no date or no time of day.
class ConvertError : public ZvlError
{
public:
    using ZvlError::ZvlError;
};

// A file could not be created, opened, read, written or replaced.
class IoError : public ZvlError
{
public:
    using ZvlError::ZvlError;
    // The program's own text for the cause, and the file's path on a second line.
    static IoError fromErrno(int error, const QString& path = {});
    // A FIFO, a device or a folder where a file belongs.
    static IoError notRegular(const QString& path);
    // The same error naming the file, unless it names one already.
    IoError about(const QString& path) const;

private:
    bool m_named = false;
};

// The German text for a failed file operation.
QString ioErrorText(int error);

// errno value that stands for "read past the end of the file".
inline constexpr int ReadPastEnd = -1;
