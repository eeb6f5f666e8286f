#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace prospects {

// The main window's status-bar notice after a listing was saved new, or its price, type or
// place changed: "3 prospects match estate 1042 — Show", where Show opens that list. Hidden
// while the last such save matches nobody.
class ProspectNotice : public QWidget {
    Q_OBJECT
public:
    explicit ProspectNotice(QWidget *parent);

    void listingSaved(qint64 estateId);
    void showProspects();

private:
    QLabel *m_text = nullptr;
    QToolButton *m_show = nullptr;
    qint64 m_estateId = 0;
};

} // namespace prospects
