#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>

// A label or tick box at least as wide as it asks to be; a button or group box with room for its text.
inline bool textFits(const QWidget* w)
{
    if (qobject_cast<const QLabel*>(w) != nullptr || qobject_cast<const QCheckBox*>(w) != nullptr) {
        return w->sizeHint().width() <= w->width();
    }
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
    } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        text = box->title();
    }
    // A text keeps some distance from its control's edges.
    return w->fontMetrics().horizontalAdvance(text.remove(QLatin1Char('&'))) + 8 <= w->width();
}

// What is wrong with how `container` holds its child widgets: one that reaches outside it, two
// that overlap, or a text that does not fit its control. Empty when nothing is.
inline QString layoutProblem(const QWidget& container)
{
    QList<const QWidget*> shown;
    for (const QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden() && !child->isWindow()) {
            shown << child;
        }
    }
    const auto name = [](const QWidget* w) { return w->objectName(); };
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget* w = shown[i];
        if (!container.rect().contains(w->geometry())) {
            return name(w) + QStringLiteral(" reaches outside ") + container.objectName();
        }
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            if (w->geometry().intersects(shown[j]->geometry())) {
                return name(w) + QStringLiteral(" overlaps ") + name(shown[j]);
            }
        }
        if (!textFits(w)) {
            return QStringLiteral("the text of %1 does not fit").arg(name(w));
        }
    }
    return {};
}
