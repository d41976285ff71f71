/*
 * Walks a window's visible widgets and returns messages about texts and controls that do not fit,
 * collide, or stand out too little. unfitTexts lets the layout settle, checks frame and title,
 * then runs checkPage on the window as it stands and again for the other enabled tabs, putting the
 * first tab back afterwards. checkPage hands widgets to the checks for their type, which append to
 * one shared fault list; captions and controls also leave their rectangles as Ink. After that walk
 * the rectangles are compared with each other, so they must all be in window coordinates.
 */
#include "tests/support/WindowFit.h"

#include "tests/support/WindowFitParts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>

namespace testsupport {

namespace fit {

// An unnamed widget goes by its class name, and the caption tells several unnamed labels or
// buttons apart. The two-argument arg() fills both places in one pass, so a caption that itself
// contains "%1" is left as it is.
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

// Climbs from `a` to the nearest container that also holds `b`, then returns that container's two
// children on the way down to each. For a label in panel P and a button in toolbar T, both
// directly in one window, the result is {P, T}. Without a shared container both climbs end at the
// topmost ancestors.
std::pair<const QWidget*, const QWidget*> branches(const QWidget* a, const QWidget* b)
{
    const QWidget* common = a->parentWidget();
    while (common && !common->isAncestorOf(b))
        common = common->parentWidget();
    auto under = [common](const QWidget* w) {
        while (w->parentWidget() && w->parentWidget() != common)
            w = w->parentWidget();
        return w;
    };
    return {under(a), under(b)};
}

}  // namespace fit

namespace {

using fit::branches;
using fit::nameOf;

// A text or a control where it is drawn, in the window's coordinates.
struct Ink {
    QWidget* widget;
    QRect rect;
    bool text;
};

QString withoutMnemonic(QString text)
{
    // A doubled ampersand is parked on a private-use character while the single ones are removed,
    // then comes back as one. "Save && &Exit" becomes "Save & Exit"; removing the ampersands
    // straight away would lose the literal one too.
    text.replace("&&", QString(QChar(0xE000)));
    text.remove('&');
    text.replace(QChar(0xE000), "&");
    return text;
}

// The first line counts with the full font height and each further one with the line spacing: at
// height 15 and spacing 17, three lines need 15 + 2 * 17 = 49 px. An empty text still splits into
// one empty line, so it is one line high.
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

// The lines of `text` wrapped at word boundaries (and between CJK
// characters) to `width`, as a label or a header draws them.
std::vector<QTextLine> wrappedLines(QTextLayout& layout, int width)
{
    // The returned lines refer to `layout`, so the caller must keep it alive while reading them.
    // WordWrap leaves a word wider than `width` in one piece; its line's natural width then
    // exceeds `width`, which is how checkHeader notices it.
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.push_back(line);
    }
    layout.endLayout();
    return lines;
}

// A word of a wrapped plain text that its lines split (a path broken after
// its slash, a word too long for the width), or nothing. The lines are laid
// out as a label draws them.
QString wordSplitByWrap(const QLabel* label, int width)
{
    // Rich text is markup, so its characters cannot be matched to lines by this plain layout. It
    // is left out.
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return {};
    for (const QString& text : label->text().split('\n')) {
        QTextLayout layout(text, label->font());
        QTextOption option;
        // This mode breaks inside a word when nothing else fits, so splits show up as lines that
        // begin in mid-word instead of as lines that are too wide.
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
            // CJK text breaks between any two characters.
            if (text[start - 1].script() == QChar::Script_Han || text[start].script() == QChar::Script_Han)
                continue;
            // Widens from the break to the spaces on both sides. "/data/images" broken after its
            // second slash starts a line at 6; the scan goes back to 0 and on to 12, and the whole
            // path is returned. Only the first split word found is reported.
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

// `window` must be an ancestor of `w`, or mapTo() has no path to follow. The walks in checkPage
// and checkCovered see to that by skipping widgets whose window() is another one.
QRect inWindow(const QWidget* w, const QRect& local, const QWidget* window)
{
    return QRect(w->mapTo(window, local.topLeft()), local.size());
}

// The part of `window` where `w` can be seen: what its containers leave of it.
QRect visibleArea(const QWidget* w, const QWidget* window)
{
    // Starts from the whole window and cuts it by each container on the way up. A widget scrolled
    // or pushed out of one of them therefore ends with a smaller or empty area, although its own
    // rectangle is unchanged.
    QRect area = window->rect();
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        area &= inWindow(p, p->rect(), window);
    return area;
}

// ---------------------------------------------------------------- colours

// WCAG's contrast ratio: 1 for equal colours, 21 for black on white.
double luminance(QColor c)
{
    // Undoes the gamma coding of a channel, since brightness adds up in linear light. The three
    // weights sum to 1, so white gives 1 and black 0.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    // The order of the arguments does not matter, because the lighter colour goes on top. The 0.05
    // keeps black from dividing by zero: black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background and the text as drawn in `image`: the commonest colour,
// and the colour that stands out from it most (the core of the glyphs).
struct Drawn {
    QColor background;
    QColor text;
    bool hasText = false;
};

Drawn inkIn(const QImage& picture)
{
    // One fixed format without transparency makes equal colours share one key in the map below.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // A picture of no size has no pixels, and max_element would then return an end iterator that
    // must not be read.
    if (counts.empty())
        return {};
    const QColor background(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first);
    Drawn drawn{background, background, false};
    // Smoothed glyph edges mix text and background colours, so they contrast less than the core
    // and lose to it here. A picture of one colour leaves `best` at 1.0.
    double best = 1.0;
    for (const auto& [rgb, count] : counts) {
        const double c = contrast(QColor(rgb), background);
        if (c > best) {
            best = c;
            drawn.text = QColor(rgb);
        }
    }
    // Shades almost equal to the background, up to a ratio of 1.05, do not count as text. Callers
    // skip their colour test in that case.
    drawn.hasText = best > 1.05;
    return drawn;
}

// The style's contents rectangle leaves out the frame, whose pixels could otherwise be taken for
// the text colour in inkIn(). The option is filled by hand because QLineEdit's own
// initStyleOption() is protected; checkStatusEdit measures its room from the same rectangle.
QRect lineEditTextArea(QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
}

// How well a plain disabled edit of this style shows its text.
double plainDisabledContrast(QLineEdit* like)
{
    // A throwaway field with the same font and style serves as the yardstick; grab() renders it
    // without showing it. The palette is not copied, so colours set on the checked field itself
    // show up as a difference. The minimum of 60 x 20 px keeps room for some sample text when the
    // checked field is tiny.
    QLineEdit plain(QStringLiteral("Ag Ag Ag"));
    plain.setFont(like->font());
    plain.setStyle(like->style());
    plain.resize(like->size().expandedTo({60, 20}));
    plain.setEnabled(false);
    const Drawn drawn = inkIn(plain.grab(lineEditTextArea(&plain)).toImage());
    return contrast(drawn.text, drawn.background);
}

// A field that shows a value the user reads but does not type: its text
// must stand out. A disabled field may look disabled, but no worse than the
// style's own disabled fields.
void checkFieldContrast(QLineEdit* edit, QStringList& faults)
{
    // Other echo modes do not draw the text as it is, so there is nothing to judge.
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return;
    // A field the user can type in is left out; what remains is read-only, disabled or both.
    if (!edit->isReadOnly() && edit->isEnabled())
        return;
    const Drawn drawn = inkIn(edit->grab(lineEditTextArea(edit)).toImage());
    if (!drawn.hasText)
        return;
    const double seen = contrast(drawn.text, drawn.background);
    if (edit->isEnabled()) {
        constexpr double kReadable = 4.5;
        if (seen < kReadable)
            faults << QString("%1 \"%2\": text %3 on %4, contrast %5 (needs %6)")
                          .arg(edit->objectName(), edit->text(), drawn.text.name(), drawn.background.name())
                          .arg(seen, 0, 'f', 1).arg(kReadable);
        // An enabled read-only field is held to the fixed limit alone. The comparison with a plain
        // field below is for disabled ones.
        return;
    }
    const double plain = plainDisabledContrast(edit);
    // The 0.2 is slack: beside a plain disabled field at 2.5, a contrast of 2.4 passes and 2.2 is
    // reported.
    if (seen < plain - 0.2)
        faults << QString("%1 \"%2\": text %3 on %4, contrast %5, below a plain disabled field's %6")
                      .arg(edit->objectName(), edit->text(), drawn.text.name(), drawn.background.name())
                      .arg(seen, 0, 'f', 1).arg(plain, 0, 'f', 1);
}

// ------------------------------------------------------------------ lists

// A header section's caption must be whole, wrapped where the header wraps,
// and the section must lie within the list's visible width.
void checkHeader(QHeaderView* header, QStringList& faults)
{
    if (header->orientation() != Qt::Horizontal || !header->model() || !header->isVisible())
        return;
    const QString list = header->parentWidget() ? header->parentWidget()->objectName() : header->objectName();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int visibleWidth = header->viewport()->width();
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0)
            continue;
        const QString text = header->model()->headerData(logical, Qt::Horizontal).toString();
        const int size = header->sectionSize(logical);
        // The position already allows for scrolling and for moved sections, so left + size is the
        // right edge as shown. A section at 180 that is 90 px wide ends at 270 and is reported in
        // a list showing 250 px. This applies to sections without a caption too, which is why the
        // empty text is skipped afterwards.
        const int left = header->sectionViewportPosition(logical);
        if (left + size > visibleWidth)
            faults << QString("%1 column \"%2\": runs to %3 px, the list shows %4 px")
                          .arg(list, text).arg(left + size).arg(visibleWidth);
        if (text.isEmpty())
            continue;
        const QVariant aligned = header->model()->headerData(logical, Qt::Horizontal, Qt::TextAlignmentRole);
        // Word wrap is a flag inside the alignment value. The model's alignment wins where it
        // gives one, otherwise the header's default counts, and the flag then chooses between the
        // one-line test and the wrapped layout.
        const int alignment = aligned.isValid() ? aligned.toInt() : int(header->defaultAlignment());
        const QFontMetrics fm = header->fontMetrics();
        // The margin is taken off both sides: with a margin of 4, a 100 px section leaves 92 px
        // for its caption.
        const QSize room(size - 2 * margin, header->height() - 2 * margin);
        if (!(alignment & Qt::TextWordWrap)) {
            if (fm.horizontalAdvance(text) > room.width() || fm.height() > room.height() + 2)
                faults << QString("%1 header \"%2\": needs %3 px, has %4 px")
                              .arg(list, text).arg(fm.horizontalAdvance(text) + 2 * margin).arg(size);
            continue;
        }
        QTextLayout layout(text, header->font());
        const std::vector<QTextLine> lines = wrappedLines(layout, room.width());
        int widest = 0;
        // Widths are fractional, so they are rounded up; 92.3 px of text does not fit in 92.
        for (const QTextLine& line : lines)
            widest = std::max(widest, int(std::ceil(line.naturalTextWidth())));
        // Three lines at a spacing of 17 take 51 px. With the 2 px of slack they pass in 49 px of
        // room and are reported in 48.
        const int high = int(lines.size()) * fm.lineSpacing();
        if (widest > room.width() || high > room.height() + 2)
            faults << QString("%1 header \"%2\": needs %3 x %4 px in %5 lines, has %6 x %7 px")
                          .arg(list, text).arg(widest).arg(high).arg(lines.size())
                          .arg(room.width()).arg(room.height());
    }
}

// A selected row reads as every selected row of the platform does: its text
// in the highlight text colour.
void checkSelectedRows(QAbstractItemView* view, QStringList& faults)
{
    if (!view->selectionModel() || !view->model())
        return;
    // A palette can hold different highlight text colours for active and inactive windows, so the
    // group must match the window's state at the moment of the grab.
    const QPalette::ColorGroup group = view->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor wanted = view->palette().color(group, QPalette::HighlightedText);
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        if (index.data().toString().isEmpty())
            continue;
        // visualRect() is in viewport coordinates. Cutting it to the viewport makes rows scrolled
        // out of sight empty, and the size test then drops them along with slivers too small to
        // judge.
        const QRect cell = view->visualRect(index) & view->viewport()->rect();
        if (cell.width() < 4 || cell.height() < 4)
            continue;
        const Drawn drawn = inkIn(view->viewport()->grab(cell).toImage());
        if (!drawn.hasText)
            continue;
        // The largest difference in any one channel decides, which leaves some room for smoothed
        // glyphs. With white wanted, (200, 210, 255) is off by 55 and passes, while black is off
        // by 255.
        const int off = std::max({std::abs(drawn.text.red() - wanted.red()),
                                  std::abs(drawn.text.green() - wanted.green()),
                                  std::abs(drawn.text.blue() - wanted.blue())});
        if (off > 60) {
            faults << QString("%1 selected row \"%2\": text %3 on %4, not the highlight text colour %5")
                          .arg(view->objectName(), index.data().toString(), drawn.text.name(),
                               drawn.background.name(), wanted.name());
            // The first wrong row ends the check, so one badly coloured list does not fill the
            // report with a message per cell.
            return;
        }
    }
}

// ------------------------------------------------------------- captions

void checkLabel(QLabel* label, QWidget* window, QStringList& faults, std::vector<Ink>& inks)
{
    if (!showsText(label))
        return;
    // The label's margin lies inside its contents rectangle, so it has to be taken off separately.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    QSize need;
    if (label->wordWrap()) {
        // A wrapped label has no single natural width, so Qt is asked for the height at its
        // present width. Its Ink is the whole text room, not the lines actually drawn.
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
        // A text document has a margin by default, which would make the text seem larger than the
        // label draws it.
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        need = doc.size().toSize();
    } else {
        QString text = label->text();
        // A label treats an ampersand as a shortcut mark when it has a buddy; without one the
        // character is drawn and must be measured.
        if (label->buddy())
            text = withoutMnemonic(text);
        need = plainTextSize(label->fontMetrics(), text);
    }
    if (label->indent() > 0)
        need.rwidth() += label->indent();
    // One pixel of slack in width and two in height absorb rounding in the font metrics.
    if (need.width() > room.width() + 1)
        faults << QString("%1: text is %2 px wide in %3 px").arg(nameOf(label)).arg(need.width()).arg(room.width());
    if (need.height() > room.height() + 2)
        faults << QString("%1: text is %2 px high in %3 px").arg(nameOf(label)).arg(need.height()).arg(room.height());
    // The rectangle follows the alignment but is bounded by the room, so text that is too wide has
    // its Ink end at the label's own edge. expandedTo() guards against negative sizes when the
    // margins are larger than the label.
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
        // The hint covers the indicator and its gap as well as the caption.
        need = button->sizeHint().width();
    } else if (auto* push = qobject_cast<QPushButton*>(button)) {
        if (text.isEmpty())
            return;
        // Built from its parts because a push button's size hint may include a minimum width that
        // the caption does not need. A 60 px caption with button margin 4, frame 1 and a 16 px
        // icon needs 60 + 10 + 20 = 90 px.
        const int margins = 2 * push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push) +
                            2 * push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
        need = push->fontMetrics().horizontalAdvance(text) + margins +
               (push->icon().isNull() ? 0 : push->iconSize().width() + 4);
    } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
        // These show no caption, or belong to Qt: the "qt_" names include the chevron buttons that
        // checkPage looks for itself. Returning here also leaves them out of the collision test.
        if (text.isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            (tool->toolButtonStyle() == Qt::ToolButtonFollowStyle && !tool->icon().isNull()) ||
            tool->objectName().startsWith("qt_"))
            return;
        need = tool->sizeHint().width() - 4;
    } else {
        // A button drawn from pictures: its caption lies on the face, one
        // line, a little clear of the edges.
        if (text.isEmpty())
            return;
        const QFontMetrics fm = button->fontMetrics();
        need = fm.horizontalAdvance(text) + 4;
        if (fm.height() > button->height())
            faults << QString("%1: text is %2 px high, button %3 px").arg(nameOf(button))
                          .arg(fm.height()).arg(button->height());
    }
    if (need > button->width())
        faults << QString("%1: needs %2 px, has %3 px").arg(nameOf(button)).arg(need).arg(button->width());
    // A layout often stretches a check box or radio button far beyond its caption. Only the part
    // it needs counts as Ink, so a neighbour over the blank remainder is no collision; other
    // buttons count whole.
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
    // The 16 px are room beside the title, and they come off again for the Ink. An 80 px title
    // needs 96 px and is recorded as 80 px starting at x = 8, one line high; the inside of the box
    // is left to its children.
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
    // Text margins are set on the edit itself and are not part of the style's rectangle, so they
    // are subtracted as well.
    const QMargins margins = edit->textMargins();
    // Qt's line edit keeps 2 px beside the text inside its contents rectangle.
    const int room = lineEditTextArea(edit).width() - margins.left() - margins.right() - 4;
    const int need = edit->fontMetrics().horizontalAdvance(edit->text());
    if (need > room)
        faults << QString("%1 \"%2\": text is %3 px wide in %4 px").arg(edit->objectName(), edit->text())
                      .arg(need).arg(room);
}

bool isControl(const QWidget* w)
{
    // Buttons are missing on purpose of the callers' split: checkPage sends them to checkButton,
    // while isContent and isOpaque add them themselves.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

bool related(const QWidget* a, const QWidget* b)
{
    // A container and what lies in it always share space, so such pairs are left out of the
    // overlap tests.
    return a->isAncestorOf(b) || b->isAncestorOf(a);
}

// What the user reads or works: controls, captions, pictures.
bool isContent(const QWidget* w)
{
    // A label with neither text nor picture does not count, so an empty placeholder can neither be
    // covered nor fill a page.
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return showsText(label) || !label->pixmap().isNull();
    return isControl(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

// Where `w` shows something, in the window's coordinates: a label's text,
// any other control whole.
QRect inkOf(QWidget* w, const QWidget* window)
{
    auto* label = qobject_cast<QLabel*>(w);
    // A short caption in a wide label leaves blank space that may be overlapped without hiding
    // anything: 60 px of text in a 200 px label gives a 60 px rectangle. Wrapped labels and all
    // other widgets count whole.
    if (!label || !showsText(label) || label->wordWrap())
        return inWindow(w, w->rect(), window);
    const QRect room = label->contentsRect();
    const QSize need = plainTextSize(label->fontMetrics(), label->text()).boundedTo(room.size());
    return inWindow(label, QStyle::alignedRect(label->layoutDirection(), label->alignment(), need, room), window);
}

// What hides whatever lies beneath it.
bool isOpaque(const QWidget* w)
{
    return w->autoFillBackground() || isControl(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QGroupBox*>(w);
}

// Whether `over` is painted after `under`, so on top where they meet.
bool paintedAbove(const QWidget* over, const QWidget* under)
{
    // Siblings are painted in the order of their parent's child list, later ones on top. Widgets
    // in different containers are therefore compared through the two branches below their common
    // container, not by their own places.
    const auto [o, u] = branches(over, under);
    if (!o->parentWidget() || o == u)
        return false;
    const QObjectList& order = o->parentWidget()->children();
    return order.indexOf(const_cast<QWidget*>(o)) > order.indexOf(const_cast<QWidget*>(u));
}

// An opaque part of the window lying on a control or caption of another
// part: the one beneath cannot be seen or used. Stacked parts of one
// container (a caption over a picture) are meant to overlap and are not
// looked at.
void checkCovered(QWidget* window, QStringList& faults)
{
    std::vector<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && w->window() == window)
            shown.push_back(w);
    // True when no container of `w` below `stop` is of the same kind. It keeps the report to the
    // outermost pair: an opaque panel lying on a group box with four labels gives one message for
    // the panel and the box, not more for the labels or for the buttons on the panel.
    auto outermost = [](const QWidget* w, const QWidget* stop, bool (*kind)(const QWidget*)) {
        for (const QWidget* p = w->parentWidget(); p && p != stop; p = p->parentWidget())
            if (kind(p))
                return false;
        return true;
    };
    for (QWidget* over : shown) {
        if (!isOpaque(over))
            continue;
        for (QWidget* under : shown) {
            if (over == under || related(over, under) || !isContent(under) || over->parentWidget() == under->parentWidget())
                continue;
            const QRect overlap = inWindow(over, over->rect(), window) & inkOf(under, window);
            // Overlaps under 3 px in either direction are let pass. paintedAbove() settles which
            // of the two is hidden, since the loops meet the pair in both orders.
            if (overlap.width() < 3 || overlap.height() < 3 || !paintedAbove(over, under))
                continue;
            const QWidget* common = branches(over, under).first->parentWidget();
            if (!outermost(over, common, isOpaque) || !outermost(under, common, isContent))
                continue;
            faults << QString("%1 covers %2").arg(nameOf(over), nameOf(under));
        }
    }
}

void checkPage(QWidget* window, const FitRules& rules, QStringList& faults)
{
    std::vector<Ink> inks;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren() also returns widgets inside child dialogs; those have a window of their
        // own and no place in this one's coordinates.
        if (!w->isVisible() || w->window() != window)
            continue;
        // The first matching type wins in this chain, while the tests after it run independently,
        // so a line edit both leaves its Ink and has its contrast checked. A control directly
        // inside an item view, such as its header, leaves no Ink.
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label, window, faults, inks);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            checkButton(button, window, faults, inks);
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            checkGroupBox(box, window, faults, inks);
        else if (isControl(w) && !qobject_cast<const QAbstractItemView*>(w->parentWidget()))
            inks.push_back({w, inWindow(w, w->rect(), window), false});
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->isReadOnly())
                checkStatusEdit(edit, faults);
            checkFieldContrast(edit, faults);
        }
        if (auto* header = qobject_cast<QHeaderView*>(w))
            checkHeader(header, faults);
        // A header is itself an item view in Qt, so it has to be excluded by name.
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w))
            checkSelectedRows(view, faults);
        if (auto* bar = qobject_cast<QToolBar*>(w)) {
            // Qt shows its extension button when a tool bar's items do not fit, so its visibility
            // is the sign of hidden buttons.
            for (QToolButton* more : bar->findChildren<QToolButton*>("qt_toolbar_ext_button"))
                if (more->isVisible())
                    faults << QString("%1: buttons hidden behind the chevron").arg(nameOf(bar));
        }
        if (auto* menus = qobject_cast<QMenuBar*>(w)) {
            // The width includes the frame. Up to menuOverflowWidth a chevron is accepted; beyond
            // it the menus are expected to fit.
            const int width = frameOnScreen(window).width();
            for (QToolButton* more : menus->findChildren<QToolButton*>("qt_menubar_ext_button"))
                if (more->isVisible() && width > rules.menuOverflowWidth)
                    faults << QString("%1: menus hidden behind the chevron in a window %2 px wide")
                                  .arg(nameOf(menus)).arg(width);
        }
        // A page that scrolls hides part of itself: only lists and texts may.
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                if (bar->isVisible())
                    faults << QString("%1: its content does not fit, a scroll bar is shown").arg(nameOf(area));
        }
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (QToolButton* scroll : tabs->findChildren<QToolButton*>())
                if (scroll->isVisible())
                    faults << QString("%1: tabs do not fit, scroll buttons shown").arg(nameOf(tabs));
        }
    }
    checkCovered(window, faults);
    // Runs after the walk because a text can collide with a widget found later. Controls are never
    // the first of a pair; they matter here as what a text runs into.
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
            // The text shrinks by 1 px on each side and another text grows by 3 px left and right.
            // If one ends at 100 and the next starts at 102, the edges become 99 and 99 and they
            // are reported; from 103 on they pass. A control is not grown.
            if (!ink.rect.adjusted(1, 1, -1, -1).intersects(near))
                continue;
            // Both references point into the same vector, so comparing addresses compares
            // positions. A text and a control meet once anyway.
            if (other.text && &other < &ink)
                continue;  // each pair of texts once
            faults << QString("%1: runs into %2").arg(nameOf(ink.widget), nameOf(other.widget));
        }
    }
}

// A tab page whose controls end high above its bottom: another page made the
// tab control tall, and this one leaves a band of nothing under its rows.
void checkEmptyBand(QTabWidget* tabs, QStringList& faults)
{
    QWidget* page = tabs->currentWidget();
    if (!page || page->height() <= 0)
        return;
    // With no visible content this stays 0, so a blank page counts as empty over nearly its full
    // height and is reported.
    int bottom = 0;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (w->isVisible() && isContent(w))
            bottom = std::max(bottom, QRect(w->mapTo(page, QPoint(0, 0)), w->size()).bottom());
    // bottom() is the last row used, hence the extra 1. On a 400 px page, content ending at row
    // 299 leaves 100 px, exactly a quarter, and passes; ending at row 289 leaves 110 px and is
    // reported.
    const int band = page->height() - 1 - bottom;
    // A quarter is what two pages of unlike length leave on the shorter one;
    // more reads as a page left unfinished.
    if (band * 4 > page->height())
        faults << QString("%1: page \"%2\" leaves its lower %3 of %4 px empty")
                      .arg(nameOf(tabs), tabs->tabText(tabs->currentIndex())).arg(band).arg(page->height());
}

void settle(QWidget* window)
{
    // Handling one layout request can resize inner containers and post new ones, so a single round
    // may leave stale sizes. The null receiver delivers the requests of all widgets, which is why
    // `window` is not needed.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
    (void)window;
}

void checkFrame(QWidget* window, const FitRules& rules, QStringList& faults)
{
    // Size comes first, and the position is tested only for a frame that could fit. On a 1024 px
    // wide screen a 1030 px frame is too large; a 1000 px frame at x = 50 reaches beyond the edge,
    // which counts only when placement is asked for.
    const QRect frame = frameOnScreen(window);
    if (frame.width() > rules.screen.width() || frame.height() > rules.screen.height())
        faults << QString("%1: window with its frame is %2x%3, larger than %4x%5")
                      .arg(nameOf(window)).arg(frame.width()).arg(frame.height())
                      .arg(rules.screen.width()).arg(rules.screen.height());
    else if (rules.placement && !QRect(QPoint(0, 0), rules.screen).contains(frame))
        faults << QString("%1: frame at %2,%3 %4x%5 reaches beyond the %6x%7 screen")
                      .arg(nameOf(window)).arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                      .arg(rules.screen.width()).arg(rules.screen.height());
}

}  // namespace

QRect frameOnScreen(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return window->geometry();
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    const QMargins platform(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                            outer.bottom() - inner.bottom());
    // Takes the larger margin side by side, so a platform that draws no frame is still measured
    // with one. If it reports 0 at the top and the constant has 30, 30 is used.
    const QMargins m(std::max(platform.left(), kWindowManagerFrame.left()),
                     std::max(platform.top(), kWindowManagerFrame.top()),
                     std::max(platform.right(), kWindowManagerFrame.right()),
                     std::max(platform.bottom(), kWindowManagerFrame.bottom()));
    // A window manager puts the frame's corner where the program put the
    // window.
    return QRect(outer.topLeft(), inner.size().grownBy(m));
}

QStringList unfitTexts(QWidget* window, QSize screen)
{
    FitRules rules;
    rules.screen = screen;
    return unfitTexts(window, rules);
}

QStringList unfitTexts(QWidget* window, const FitRules& rules)
{
    QStringList faults;
    // All later checks read sizes and positions, so pending layout work must be done first.
    settle(window);
    checkFrame(window, rules, faults);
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
    checkPage(window, rules, faults);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        // Kept so that the caller gets the window back on the page it was showing.
        const int current = tabs->currentIndex();
        checkEmptyBand(tabs, faults);
        for (int i = 0; i < tabs->count(); ++i) {
            // The current page was covered by the checkPage call before the loop, and the user
            // cannot open a disabled tab.
            if (i == current || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            // A page shown for the first time may not have been laid out yet; measuring it now
            // would report sizes that the user never sees.
            settle(window);
            checkPage(window, rules, faults);
            checkEmptyBand(tabs, faults);
        }
        tabs->setCurrentIndex(current);
        settle(window);
    }
    // checkPage looks at the whole window on each pass, so a fault outside the tabs comes up once
    // per page.
    faults.removeDuplicates();
    return faults;
}

}  // namespace testsupport
