#include "tests/support/WindowFit.h"

#include <vector>

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>

namespace testsupport {

namespace {

// A text or a control where it is drawn, in the window's coordinates.
struct Ink {
    QWidget* widget;
    QRect rect;
    bool text;
};

QString nameOf(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return QString("%1 \"%2\"").arg(name, label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return QString("%1 \"%2\"").arg(name, button->text());
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return QString("%1 \"%2\"").arg(name, box->title());
    return name;
}

QString withoutMnemonic(QString text)
{
    text.replace("&&", QString(QChar(0xE000)));
    text.remove('&');
    text.replace(QChar(0xE000), "&");
    return text;
}

QSize plainTextSize(const QFontMetrics& fm, const QString& text)
{
    int width = 0;
    const QStringList lines = text.split('\n');
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return {width, fm.height() + (int(lines.size()) - 1) * fm.lineSpacing()};
}

bool showsText(const QLabel* label)
{
    return !label->text().isEmpty() && (label->pixmap().isNull()) && !label->movie();
}

// A word of a wrapped plain text that its lines split (a path broken after
// its slash, a word too long for the width), or nothing. The lines are laid
// out as a label draws them.
QString wordSplitByWrap(const QLabel* label, int width)
{
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return {};
    for (const QString& text : label->text().split('\n')) {
        QTextLayout layout(text, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        for (int i = 1; i < layout.lineCount(); ++i) {
            const int start = layout.lineAt(i).textStart();
            if (start <= 0 || start >= text.size() || text[start - 1].isSpace())
                continue;
            int from = start;
            while (from > 0 && !text[from - 1].isSpace())
                --from;
            int to = start;
            while (to < text.size() && !text[to].isSpace())
                ++to;
            return text.mid(from, to - from);
        }
    }
    return {};
}

QRect inWindow(const QWidget* w, const QRect& local, const QWidget* window)
{
    return QRect(w->mapTo(window, local.topLeft()), local.size());
}

// The part of `window` where `w` can be seen: what its containers leave of it.
QRect visibleArea(const QWidget* w, const QWidget* window)
{
    QRect area = window->rect();
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        area &= inWindow(p, p->rect(), window);
    return area;
}

void checkLabel(QLabel* label, QWidget* window, QStringList& faults, std::vector<Ink>& inks)
{
    if (!showsText(label))
        return;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    QSize need;
    if (label->wordWrap()) {
        if (label->heightForWidth(label->width()) > label->height())
            faults << QString("%1: wrapped text is %2 px high in %3 px").arg(nameOf(label))
                          .arg(label->heightForWidth(label->width())).arg(label->height());
        if (const QString word = wordSplitByWrap(label, room.width()); !word.isEmpty())
            faults << QString("%1: the line breaks inside \"%2\"").arg(nameOf(label), word);
        inks.push_back({label, inWindow(label, room, window), true});
        return;
    }
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        need = doc.size().toSize();
    } else {
        QString text = label->text();
        if (label->buddy())
            text = withoutMnemonic(text);
        need = plainTextSize(label->fontMetrics(), text);
    }
    if (label->indent() > 0)
        need.rwidth() += label->indent();
    if (need.width() > room.width() + 1)
        faults << QString("%1: text is %2 px wide in %3 px").arg(nameOf(label)).arg(need.width()).arg(room.width());
    if (need.height() > room.height() + 2)
        faults << QString("%1: text is %2 px high in %3 px").arg(nameOf(label)).arg(need.height()).arg(room.height());
    const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                            need.boundedTo(room.size()).expandedTo({0, 0}), room);
    inks.push_back({label, inWindow(label, drawn, window), true});
}

void checkButton(QAbstractButton* button, QWidget* window, QStringList& faults, std::vector<Ink>& inks)
{
    const QString text = withoutMnemonic(button->text());
    int need = 0;
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        if (text.isEmpty())
            return;
        need = button->sizeHint().width();
    } else if (auto* push = qobject_cast<QPushButton*>(button)) {
        if (text.isEmpty())
            return;
        const int margins = 2 * push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push) +
                            2 * push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
        need = push->fontMetrics().horizontalAdvance(text) + margins +
               (push->icon().isNull() ? 0 : push->iconSize().width() + 4);
    } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
        if (text.isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && !tool->icon().isNull()) ||
            tool->objectName().startsWith("qt_"))
            return;
        need = tool->sizeHint().width() - 4;
    } else {
        return;
    }
    if (need > button->width())
        faults << QString("%1: needs %2 px, has %3 px").arg(nameOf(button)).arg(need).arg(button->width());
    QRect drawn = button->rect();
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
        drawn.setWidth(std::min(need, button->width()));
    inks.push_back({button, inWindow(button, drawn, window), true});
}

void checkGroupBox(QGroupBox* box, QWidget* window, QStringList& faults, std::vector<Ink>& inks)
{
    if (box->title().isEmpty())
        return;
    const QFontMetrics fm = box->fontMetrics();
    int need = fm.horizontalAdvance(withoutMnemonic(box->title())) + 16;
    if (box->isCheckable())
        need += box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
    if (need > box->width())
        faults << QString("%1: title needs %2 px, has %3 px").arg(nameOf(box)).arg(need).arg(box->width());
    inks.push_back({box, inWindow(box, QRect(8, 0, std::min(need - 16, box->width()), fm.height()), window), true});
}

// A read-only edit shows a message the user cannot scroll through: a text
// wider than the edit loses its start or its end.
void checkStatusEdit(QLineEdit* edit, QStringList& faults)
{
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    // Qt's line edit keeps 2 px beside the text inside its contents rectangle.
    const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
                     margins.left() - margins.right() - 4;
    const int need = edit->fontMetrics().horizontalAdvance(edit->text());
    if (need > room)
        faults << QString("%1 \"%2\": text is %3 px wide in %4 px").arg(edit->objectName(), edit->text())
                      .arg(need).arg(room);
}

bool isControl(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

bool related(const QWidget* a, const QWidget* b)
{
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

void checkPage(QWidget* window, QStringList& faults)
{
    std::vector<Ink> inks;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label, window, faults, inks);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            checkButton(button, window, faults, inks);
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            checkGroupBox(box, window, faults, inks);
        else if (isControl(w) && !qobject_cast<const QAbstractItemView*>(w->parentWidget()))
            inks.push_back({w, inWindow(w, w->rect(), window), false});
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isReadOnly())
            checkStatusEdit(edit, faults);
        if (auto* bar = qobject_cast<QToolBar*>(w)) {
            for (QToolButton* more : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
                if (more->isVisible())
                    faults << QString("%1: buttons hidden behind the chevron").arg(nameOf(bar));
        }
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (QToolButton* scroll : tabs->findChildren<QToolButton*>())
                if (scroll->isVisible())
                    faults << QString("%1: tabs do not fit, scroll buttons shown").arg(nameOf(tabs));
        }
    }
    for (const Ink& ink : inks) {
        if (!ink.text)
            continue;
        const QRect area = visibleArea(ink.widget, window);
        if (!area.contains(ink.rect))
            faults << QString("%1: cut off by its container").arg(nameOf(ink.widget));
        for (const Ink& other : inks) {
            if (&other == &ink || related(ink.widget, other.widget))
                continue;
            // Two texts on one line closer than a blank read as one word.
            const QRect near = other.text ? other.rect.adjusted(-3, 0, 3, 0) : other.rect;
            if (!ink.rect.adjusted(1, 1, -1, -1).intersects(near))
                continue;
            if (other.text && &other < &ink)
                continue;  // each pair of texts once
            faults << QString("%1: runs into %2").arg(nameOf(ink.widget), nameOf(other.widget));
        }
    }
}

void settle(QWidget* window)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
    (void)window;
}

}  // namespace

QStringList unfitTexts(QWidget* window, QSize screen)
{
    QStringList faults;
    settle(window);
    if (window->width() > screen.width() || window->height() > screen.height())
        faults << QString("%1: window is %2x%3, larger than %4x%5")
                      .arg(nameOf(window)).arg(window->width()).arg(window->height())
                      .arg(screen.width()).arg(screen.height());
    // A frameless window (a skinned panel) has no title bar to show it on.
    if (!window->windowTitle().isEmpty() && !(window->windowFlags() & Qt::FramelessWindowHint)) {
        QFont titleFont = window->font();
        titleFont.setBold(true);
        // The title bar's icon and its three buttons take about 60 px on
        // the right, and a centred title (openbox) keeps as much free on
        // the left.
        const int need = QFontMetrics(titleFont).horizontalAdvance(window->windowTitle()) + 140;
        if (need > window->width())
            faults << QString("%1: title \"%2\" needs %3 px, window is %4 px")
                          .arg(nameOf(window), window->windowTitle()).arg(need).arg(window->width());
    }
    checkPage(window, faults);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == current || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            settle(window);
            checkPage(window, faults);
        }
        tabs->setCurrentIndex(current);
        settle(window);
    }
    faults.removeDuplicates();
    return faults;
}

}  // namespace testsupport
