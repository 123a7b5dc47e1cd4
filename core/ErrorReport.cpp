#include "core/ErrorReport.h"

QString errorReportText(const QString& text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) {
        return text + QLatin1Char('.');
    }
    return text;
}

template <typename Show> void OncePerOpenBox::showOnce(const QString& key, Show&& show)
{
    if (m_open.contains(key)) {
        return;
    }
    m_open.insert(key);
    struct Closed
    {
        QSet<QString>& open;
        const QString& key;
        ~Closed() { open.remove(key); }
    } closed{m_open, key};
    show();
}

void OncePerOpenBox::message(const QString& text)
{
    showOnce(QStringLiteral("m:") + text, [&] { m_inner.message(text); });
}

void OncePerOpenBox::error(const QString& text)
{
    showOnce(QStringLiteral("e:") + text, [&] { m_inner.error(text); });
}
