/*
 * Shows, in the main window, a notice of how many prospects match a listing that was just saved,
 * with a Show button. The widget starts hidden and listens to the shared ListingNotices for each
 * saved listing. Each save counts the matching prospects again and remembers the estate, so the
 * notice always tells about the last save. Show hides the notice and opens the full list of
 * matching prospects.
 */
#include "prospects/ProspectNotice.h"

#include "prospects/MatchLists.h"
#include "shell/ListingNotices.h"
#include "store/ProspectMatching.h"
#include "store/StoreError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace prospects {

ProspectNotice::ProspectNotice(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProspectNotice"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblProspectNotice"));
    m_show = new QToolButton(this);
    m_show->setObjectName(QStringLiteral("cmdShowProspects"));
    m_show->setText(QStringLiteral("Show"));
    m_show->setAutoRaise(true);
    layout->addWidget(m_text);
    layout->addWidget(m_show);
    hide();
    connect(&shell::ListingNotices::instance(), &shell::ListingNotices::listingSaved, this,
            &ProspectNotice::listingSaved);
    connect(m_show, &QToolButton::clicked, this, &ProspectNotice::showProspects);
}

void ProspectNotice::listingSaved(qint64 estateId)
{
    // The count runs the same query the prospects list runs; a store error counts as no match, so
    // the notice hides rather than showing a stale or wrong count.
    qsizetype count = 0;
    try {
        count = store::ProspectMatching::prospectsFor(estateId).size();
    } catch (const store::StoreError &) {
        count = 0; // the save itself succeeded; a notice that cannot be read is left out
    }
    if (count == 0) {
        hide();
        return;
    }
    // The estate id is kept only when something matches; a save that matches nobody hides the
    // notice, so Show never appears for it.
    m_estateId = estateId;
    m_text->setText(count == 1 ? QStringLiteral("1 prospect matches estate %1 \u2014").arg(estateId)
                               : QStringLiteral("%1 prospects match estate %2 \u2014").arg(count).arg(estateId));
    show();
}

void ProspectNotice::showProspects()
{
    hide();
    // The list runs its own query when it opens, so it may show a newer count than the notice did.
    openModal(new ListingProspects(m_estateId, window()));
}

} // namespace prospects
