/*
 * Fills a row of controls for choosing, adding and removing plans, but changes no plan itself: it
 * emits a request, and its owner answers by calling showPlans() with the new list. That call
 * rebuilds the choice, keeps the chosen name if it still exists and empties the list of comments.
 * The comments are fetched through the callback when their list opens, and picking one suggests a
 * name for the new plan.
 */
#include "ui/statistik/StatistikPlans.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// This entry is put first, so index 0 means the general plan, for which chosen() returns an empty
// text.
const QString General = QStringLiteral("Allgemein");

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// "DFÜ: Telekom LTE" is offered as "Telekom LTE".
QString suggestedName(const QString& comment)
{
    const qsizetype colon = comment.indexOf(QStringLiteral(": "));
    // Only the first ": " cuts, so "a: b: c" gives "b: c"; a comment without one is kept whole.
    return (colon >= 0 ? comment.mid(colon + 2) : comment).trimmed().remove(QLatin1Char(']'));
}

// Asks for its items when its list opens.
class LazyComboBox : public QComboBox
{
public:
    std::function<void()> beforePopup;
    void showPopup() override
    {
        // This has to run before the base class opens the list, so that the list opens with the
        // new items.
        if (beforePopup) {
            beforePopup();
        }
        QComboBox::showPopup();
    }
};

} // namespace

StatistikPlans::StatistikPlans(QObject* parent)
    : QObject(parent), m_row(new QWidget), m_chooseLabel(new QLabel(QStringLiteral("Tarif:"))),
      comboTarif(named(new QComboBox, "comboTarif")),
      comboKommentar(named(new LazyComboBox, "comboKommentar")),
      editTarifName(named(new QLineEdit, "editTarifName")),
      btnTarifNeu(named(new QPushButton(QStringLiteral("Tarif hinzufügen")), "btnTarifNeu")),
      btnTarifEntfernen(named(new QPushButton(QStringLiteral("Tarif entfernen")), "btnTarifEntfernen"))
{
    m_row->setObjectName(QStringLiteral("rowTarif"));
    auto* layout = new QHBoxLayout(m_row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chooseLabel);
    layout->addWidget(comboTarif);
    layout->addWidget(btnTarifEntfernen);
    layout->addStretch();
    layout->addWidget(new QLabel(QStringLiteral("Eigener Tarif für:")));
    layout->addWidget(comboKommentar);
    layout->addWidget(new QLabel(QStringLiteral("Name:")));
    layout->addWidget(editTarifName);
    layout->addWidget(btnTarifNeu);
    editTarifName->setPlaceholderText(QStringLiteral("Name des Tarifs"));
    comboKommentar->setToolTip(QStringLiteral("Der Kommentar der Verbindungen, wie er im Log steht"));
    m_row->setParent(nullptr);

    // An index of 0 or -1 leaves nothing to remove: the general plan, or no choice at all.
    connect(comboTarif, &QComboBox::currentIndexChanged, this, [this] {
        btnTarifEntfernen->setEnabled(comboTarif->currentIndex() > 0);
        emit chosenChanged();
    });
    connect(comboKommentar, &QComboBox::currentIndexChanged, this, &StatistikPlans::comboKommentarChange);
    connect(btnTarifNeu, &QPushButton::clicked, this, &StatistikPlans::btnTarifNeuClick);
    connect(btnTarifEntfernen, &QPushButton::clicked, this, &StatistikPlans::btnTarifEntfernenClick);
    // The cast holds because the constructor creates this box as a LazyComboBox; the member's type
    // must not be changed without it.
    static_cast<LazyComboBox*>(comboKommentar)->beforePopup = [this] { listComments(); };
    // Starts with the general plan alone and the choice hidden. The chosen name is empty before
    // and after, so no signal is emitted.
    showPlans({}, {});
}

void StatistikPlans::showPlans(const TariffPlans& plans, std::function<QStringList()> comments)
{
    m_shown = plans;
    m_comments = std::move(comments);
    // Read before the box is cleared, which would lose the choice.
    const QString before = chosen();
    {
        // Clearing and filling move the index several times. Blocked, these passing states are not
        // reported as choices; one signal follows at the end if the name has really changed.
        const QSignalBlocker quiet(comboTarif);
        comboTarif->clear();
        comboTarif->addItem(General);
        for (const TariffPlan& plan : plans) {
            comboTarif->addItem(plan.name);
        }
        // If the plan is gone, findText() gives -1 and the choice falls back to index 0, the
        // general plan.
        const int again = before.isEmpty() ? 0 : comboTarif->findText(before);
        comboTarif->setCurrentIndex(std::max(0, again));
    }
    // The choice only where there is one.
    m_chooseLabel->setVisible(!plans.empty());
    comboTarif->setVisible(!plans.empty());
    btnTarifEntfernen->setVisible(!plans.empty());
    // Set by hand, as the handler that does it was blocked while the box was filled.
    btnTarifEntfernen->setEnabled(comboTarif->currentIndex() > 0);

    // The old comments go, so the next opening asks the new callback and leaves out those that
    // have a plan by now.
    comboKommentar->clear();
    comboKommentarChange();
    if (before != chosen()) {
        emit chosenChanged();
    }
}

void StatistikPlans::listComments()
{
    const QStringList comments = m_comments ? m_comments() : QStringList();
    QStringList open;
    for (const QString& comment : comments) {
        // A comment that already belongs to a plan is not offered again; the match is exact.
        const bool claimed = std::any_of(m_shown.begin(), m_shown.end(),
                                         [&](const TariffPlan& p) { return p.match == comment; });
        if (!claimed && !comment.isEmpty()) {
            open << comment;
        }
    }
    // The selection is kept by its text, since positions shift as comments drop out. If it is no
    // longer there, the first comment is selected.
    const QString before = comboKommentar->currentText();
    comboKommentar->clear();
    comboKommentar->addItems(open);
    comboKommentar->setCurrentIndex(std::max<int>(0, int(open.indexOf(before))));
    comboKommentarChange();
}

QString StatistikPlans::chosen() const
{
    return comboTarif->currentIndex() > 0 ? comboTarif->currentText() : QString();
}

void StatistikPlans::comboKommentarChange()
{
    editTarifName->setText(suggestedName(comboKommentar->currentText()));
}

void StatistikPlans::btnTarifNeuClick()
{
    // The list is empty until it is first opened after showPlans(), so the first press may only
    // open it.
    if (comboKommentar->count() == 0) {
        comboKommentar->showPopup(); // the comments to choose from first
        return;
    }
    const QString name = editTarifName->text().trimmed();
    // The search covers the general entry too, so no plan can take its name or that of another
    // plan. A refused name is selected for correction, and nothing is emitted.
    if (comboKommentar->currentIndex() < 0 || !isPlanName(name) || comboTarif->findText(name) >= 0) {
        editTarifName->setFocus();
        editTarifName->selectAll();
        return;
    }
    // The receiver must call showPlans() before this emit returns: the next line can select the
    // new plan only once it is in the box. The name is a copy, because showPlans() overwrites the
    // edit field.
    emit addRequested(name, comboKommentar->currentText());
    comboTarif->setCurrentIndex(comboTarif->findText(name));
}

void StatistikPlans::btnTarifEntfernenClick()
{
    // The general plan at index 0 cannot be removed.
    if (comboTarif->currentIndex() > 0) {
        emit removeRequested(comboTarif->currentText());
    }
}
