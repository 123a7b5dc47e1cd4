#include "ui/QtMessageDisplay.h"

#include "core/BuildInfo.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <utility>

QtMessageDisplay::~QtMessageDisplay()
{
    const QHash<QString, QPointer<QMessageBox>> open = std::exchange(m_open, {});
    for (const QPointer<QMessageBox>& box : open) {
        delete box.data();
    }
}

void QtMessageDisplay::message(const QString& text)
{
    show(QMessageBox::NoIcon, text);
}

void QtMessageDisplay::error(const QString& text)
{
    show(QMessageBox::Critical, text);
}

void QtMessageDisplay::messageAbout(QObject* window, const QString& text)
{
    show(QMessageBox::NoIcon, text, window);
}

void QtMessageDisplay::errorAbout(QObject* window, const QString& text)
{
    show(QMessageBox::Critical, text, window);
}

void QtMessageDisplay::show(int icon, const QString& text, QObject* about)
{
    if (m_ending) {
        std::fprintf(stderr, "Zorvel: %s\n", text.toLocal8Bit().constData());
        return;
    }
    const QString key = QString::number(icon) + QLatin1Char(':') + text;
    if (const QPointer<QMessageBox> open = m_open.value(key)) {
        open->raise();
        return;
    }
    auto* window = qobject_cast<QWidget*>(about);
    const bool owned = window != nullptr && window->isVisible();
    auto* box = new QMessageBox(owned ? window : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(QLatin1String(BuildInfo::ProductName));
    box->setIcon(static_cast<QMessageBox::Icon>(icon));
    // Plain: a file name or server error text must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QObject::connect(box, &QDialog::finished, box, [this, key] { m_open.remove(key); });
    m_open.insert(key, box);
    const auto showOnTop = [box] {
        box->show();
        box->raise();
        box->activateWindow();
    };
    if (owned) {
        // A window that speaks from its showing is mapped only after it: the box comes after it,
        // so that it lies on top also where no window manager stacks it.
        QTimer::singleShot(0, box, showOnTop);
    } else {
        showOnTop();
    }
}
