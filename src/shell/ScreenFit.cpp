#include "shell/ScreenFit.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>

namespace shell {

namespace {

const char *const FormName = "ScreenFitForm";
const char *const ScrollName = "ScreenFitScroll";
const char *const ButtonRowName = "ScreenFitButtons";

// The screen the window's owner is on, where it opens.
QScreen *screenOf(const QWidget *window)
{
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen *screen = QGuiApplication::screenAt(owner->geometry().center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

bool explicitlyHidden(const QWidget *widget)
{
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// The room the controls placed one by one take, from the window's top left corner (before
// the window is shown, when childrenRect() counts none of them).
QSize placedControlsSize(const QWidget *window)
{
    QRect controls;
    for (const QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && !explicitlyHidden(child))
            controls |= child->geometry();
    }
    return QSize(controls.right() + 1, controls.bottom() + 1);
}

// What the window takes when nothing of it is cut: its layout's size, or for a window whose
// controls sit at fixed places, the size it was given and every control in it.
QSize naturalSize(QDialog *window)
{
    window->ensurePolished();
    QSize size = window->minimumSize();
    if (window->layout()) {
        window->layout()->activate();
        size = size.expandedTo(window->layout()->totalSizeHint());
    } else {
        size = size.expandedTo(window->size()).expandedTo(placedControlsSize(window));
    }
    if (window->testAttribute(Qt::WA_Resized))
        size = size.expandedTo(window->size());
    return size;
}

// A window the user may make smaller than its layout's size, down to its least size.
QSize leastSize(QDialog *window)
{
    if (window->minimumSize() == window->maximumSize())
        return window->minimumSize();
    QLayout *layout = window->layout();
    if (!layout)
        return placedControlsSize(window).expandedTo(window->minimumSize());
    if (layout->sizeConstraint() == QLayout::SetFixedSize)
        return layout->totalSizeHint();
    return layout->totalMinimumSize().expandedTo(window->minimumSize());
}

void moveInto(QWidget *widget, QWidget *parent)
{
    const bool hidden = explicitlyHidden(widget);
    const QPoint place = widget->pos();
    widget->setParent(parent);
    widget->move(place);
    widget->setVisible(!hidden);
}

// Takes `button` out of the form; a blank of its size keeps its place in the layout.
void takeOutOfForm(QWidget *button)
{
    QWidget *holder = button->parentWidget();
    if (holder && holder->layout()) {
        auto *blank = new QWidget;
        blank->setFixedSize(button->sizeHint().expandedTo(button->minimumSize()));
        QLayoutItem *replaced = holder->layout()->replaceWidget(button, blank);
        if (replaced)
            delete replaced;
        else
            delete blank;
    }
}

// Moves the window's content into a form of its natural size inside a scroll area, keeps the
// toolbar of its layout above it and puts `buttons` in a row below it.
void scrollForm(QDialog *window, QList<QWidget *> buttons, QSize natural)
{
    QLayout *layout = window->layout();
    QWidget *toolBar = layout ? layout->menuBar() : nullptr;
    if (toolBar) {
        layout->setMenuBar(nullptr);
    } else {
        for (QWidget *button : std::as_const(buttons)) {
            if (qobject_cast<QToolBar *>(button))
                toolBar = button;
        }
        buttons.removeOne(toolBar);
        if (toolBar && layout)
            layout->removeWidget(toolBar);
    }

    auto *form = new QWidget;
    form->setObjectName(QLatin1String(FormName));
    form->setPalette(window->palette());
    form->setAutoFillBackground(true);
    form->setFont(window->font());

    for (QWidget *button : buttons)
        takeOutOfForm(button);
    // The layout first: it takes its controls along, and a control moved out from under a
    // layout would leave it.
    if (layout) {
        form->setLayout(layout);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->activate();
    } else {
        form->setFixedSize(natural);
    }
    const auto children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child != toolBar && !child->isWindow() && !buttons.contains(child))
            moveInto(child, form);
    }

    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(QLatin1String(ScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setPalette(window->palette());
    scroll->setWidget(form);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control, never to the scroll area

    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (toolBar)
        column->setMenuBar(toolBar);
    column->addWidget(scroll, 1);
    if (!buttons.isEmpty()) {
        auto *row = new QWidget(window);
        row->setObjectName(QLatin1String(ButtonRowName));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->addStretch(1);
        for (QWidget *button : buttons) {
            const bool hidden = explicitlyHidden(button);
            rowLayout->addWidget(button);
            button->setVisible(!hidden);
        }
        column->addWidget(row);
    }
}

// The window's size once it scrolls: the whole form where there is room, otherwise the room.
QSize scrolledSize(QDialog *window, QSize natural, const QRect &room)
{
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    int extra = 0;
    if (QLayout *layout = window->layout()) {
        if (QWidget *toolBar = layout->menuBar())
            extra += toolBar->sizeHint().height();
    }
    if (QWidget *row = window->findChild<QWidget *>(QLatin1String(ButtonRowName), Qt::FindDirectChildrenOnly))
        extra += row->sizeHint().height();
    const QSize wanted(natural.width() + bar, natural.height() + extra + bar);
    return wanted.boundedTo(room.size());
}

// Keeps a shown window's frame on the screen's free area, moving it back where it reaches
// beyond it.
class OnScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            keepInside(static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    static void keepInside(QWidget *window)
    {
        const QScreen *screen = screenOf(window);
        if (!screen)
            return;
        const QRect free = screen->availableGeometry();
        const QRect before = window->frameGeometry();
        if (free.contains(before))
            return;
        QRect frame = before;
        const QSize over = (frame.size() - free.size()).expandedTo(QSize(0, 0));
        if ((over.width() > 0 || over.height() > 0) && !window->isMaximized()) {
            window->resize(window->size() - over);
            frame.setSize(frame.size() - over);
        }
        frame.moveRight(std::min(frame.right(), free.right()));
        frame.moveBottom(std::min(frame.bottom(), free.bottom()));
        frame.moveLeft(std::max(frame.left(), free.left()));
        frame.moveTop(std::max(frame.top(), free.top()));
        // The window's own area moves as far as its frame must; its size stays.
        const QPoint shift = frame.topLeft() - before.topLeft();
        window->setGeometry(QRect(window->geometry().topLeft() + shift, window->size()));
    }
};

} // namespace

QRect ScreenFit::roomOn(const QWidget *window)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The title bar and borders a window manager adds, where a window has them.
    const QStyle *style = window->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return screen->availableGeometry().adjusted(border, title + border, -border, -border);
}

void ScreenFit::keepOnScreen(QDialog *window, const QList<QWidget *> &alwaysShown)
{
    window->installEventFilter(new OnScreenKeeper(window));
    if (scrolls(window))
        return;
    const QRect room = roomOn(window);
    const QSize natural = naturalSize(window);
    if (natural.width() <= room.width() && natural.height() <= room.height())
        return;
    const QSize least = leastSize(window);
    if (least.width() <= room.width() && least.height() <= room.height()) {
        if (!window->isMaximized())
            window->resize(natural.boundedTo(room.size()));
        return;
    }
    scrollForm(window, alwaysShown, natural);
    if (!window->isMaximized()) // a maximised window is the screen's size already
        window->resize(scrolledSize(window, natural, room));
}

QWidget *ScreenFit::form(QWidget *window)
{
    if (!window)
        return nullptr;
    auto *form = window->findChild<QWidget *>(QLatin1String(FormName));
    return form && form->window() == window ? form : window;
}

bool ScreenFit::scrolls(const QWidget *window)
{
    return window->findChild<QScrollArea *>(QLatin1String(ScrollName), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace shell
