#include "ui/QtMessageDisplay.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

void showBox(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Zorvel"));
    box.setIcon(icon);
    // Plain: a file name or server error text must not be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace

void QtMessageDisplay::message(const QString& text)
{
    showBox(QMessageBox::NoIcon, text);
}

void QtMessageDisplay::error(const QString& text)
{
    showBox(QMessageBox::Critical, text);
}
