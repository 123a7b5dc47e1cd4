#pragma once

class QLocale;

// Qt's own texts in the user's language: the context menus of text fields and spin boxes, the
// names of keys in shortcuts, the buttons of standard boxes. Nothing where Qt has no translation.
void installQtTranslations(const QLocale& locale);
