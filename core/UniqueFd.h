#pragma once

#include <QString>

#include <utility>

// An open file descriptor that is closed when it goes out of scope, on every path.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Hands the descriptor over; this one then holds none.
    int release() { return std::exchange(m_fd, -1); }
    // Closes the one held, ignoring a failure, and holds `fd` instead.
    void reset(int fd = -1);
    // Closes now and raises a failure as IoError about `path`: a write is only safe once its close
    // succeeded.
    void close(const QString& path);

private:
    int m_fd = -1;
};
