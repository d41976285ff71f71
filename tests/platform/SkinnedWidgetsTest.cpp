/*
 * Checks a window shaped by its picture and a button that shows one of several pictures. Faces are
 * painted in memory, mouse and enter events are sent straight to the widgets, and the outcome is
 * read from the window mask, the position, the checked state or the pixels of a grabbed image. No
 * real pointer is needed, and sendEvent returns after the handler has run, so the state can be
 * checked at once.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "platform/ImageButton.h"
#include "platform/SkinnedForm.h"

using platform::ImageButton;
using platform::SkinnedForm;

namespace {

const QColor kKey(255, 0, 255);

// A face of `size` filled with `colour`, its four corner pixels (3 x 3) in
// the key colour.
QImage cornerCutFace(QSize size, QColor colour)
{
    // This format has no alpha channel, so the key colour alone can mark a pixel as outside the
    // outline.
    QImage face(size, QImage::Format_RGB32);
    face.fill(colour);
    QPainter painter(&face);
    // For a 104 x 190 face the squares start at (0,0), (101,0), (0,187) and (101,187), so each one
    // ends exactly at the edge.
    for (QPoint corner : {QPoint(0, 0), QPoint(size.width() - 3, 0), QPoint(0, size.height() - 3),
                          QPoint(size.width() - 3, size.height() - 3)})
        painter.fillRect(QRect(corner, QSize(3, 3)), kKey);
    return face;
}

QPixmap plain(QSize size, QColor colour)
{
    QPixmap p(size);
    p.fill(colour);
    return p;
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    // The global position is computed from where the widget stands now. After a drag has moved the
    // window, the same local point gives another global one.
    const QPointF global = w->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

TEST(SkinnedForm, TakesTheFaceSizeAndItsOutlineLessTheKeyColour)
{
    SkinnedForm form;
    form.setFace(cornerCutFace(QSize(104, 190), Qt::darkGray), kKey);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.size(), QSize(104, 190));
    const QRegion outline = form.mask();
    EXPECT_TRUE(outline.contains(QPoint(52, 95)));
    EXPECT_TRUE(outline.contains(QPoint(3, 0)));
    EXPECT_FALSE(outline.contains(QPoint(0, 0)));
    EXPECT_FALSE(outline.contains(QPoint(103, 189)));
    // The top right square covers x 101 to 103 and y 0 to 2, so this is its inner corner.
    EXPECT_FALSE(outline.contains(QPoint(101, 2)));
}

TEST(SkinnedForm, IsDraggedByItsBody)
{
    SkinnedForm form;
    form.setFace(cornerCutFace(QSize(60, 40), Qt::gray), kKey);
    form.move(100, 100);
    form.show();
    // Read back after show, because the window system may place the window somewhere other than
    // requested.
    const QPoint start = form.pos();
    sendMouse(&form, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    sendMouse(&form, QEvent::MouseMove, QPoint(35, 22), Qt::LeftButton);
    // The pointer went from (10,10) to (35,22) while the window stood still, which makes a shift
    // of (25,12).
    EXPECT_EQ(form.pos(), start + QPoint(25, 12));
    sendMouse(&form, QEvent::MouseButtonRelease, QPoint(35, 22), Qt::NoButton);
    // Without a button held, moving the mouse leaves the window where it is.
    sendMouse(&form, QEvent::MouseMove, QPoint(50, 30), Qt::NoButton);
    EXPECT_EQ(form.pos(), start + QPoint(25, 12));
}

TEST(ImageButton, ShowsTheFaceOfItsState)
{
    QWidget parent;
    ImageButton button(&parent);
    button.setFaces({plain(QSize(40, 20), Qt::blue), plain(QSize(40, 20), Qt::green),
                     plain(QSize(40, 20), Qt::red)});
    EXPECT_EQ(button.size(), QSize(40, 20));
    // Grabbing renders the button afresh, so this checks what is painted and not just the state
    // that currentFace reports.
    const auto shown = [&] { return QColor(button.grab().toImage().pixel(2, 2)); };
    EXPECT_EQ(button.currentFace(), ImageButton::Face::Up);
    EXPECT_EQ(shown(), QColor(Qt::blue));

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.currentFace(), ImageButton::Face::Hover);
    EXPECT_EQ(shown(), QColor(Qt::green));

    // The pointer still counts as inside, so the pressed face has to win over the hover face.
    button.setDown(true);
    EXPECT_EQ(shown(), QColor(Qt::red));
    button.setDown(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.currentFace(), ImageButton::Face::Up);
}

TEST(ImageButton, RadioGroupsFollowClicksAndMayBeLeftAllUp)
{
    QWidget parent;
    std::vector<ImageButton*> group;
    for (int i = 0; i < 3; ++i) {
        group.push_back(new ImageButton(&parent));
        group.back()->setGroupIndex(1);
    }
    auto* other = new ImageButton(&parent);
    other->setGroupIndex(2);
    // A checked button in a second group, to show that clicks in the first group leave it alone.
    other->setChecked(true);
    const auto downs = [&] {
        return std::vector<bool>{group[0]->isChecked(), group[1]->isChecked(), group[2]->isChecked()};
    };
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, false}));

    group[1]->click();
    EXPECT_EQ(downs(), (std::vector<bool>{false, true, false}));
    group[2]->click();
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
    // Clicking the button that is down keeps it down.
    group[2]->click();
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(other->isChecked());

    // The program sets the state without a click, and may leave all up.
    QSignalSpy clicks(group[0], &QAbstractButton::clicked);
    group[0]->setChecked(true);
    group[2]->setChecked(false);
    EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
    group[0]->setChecked(false);
    EXPECT_EQ(downs(), (std::vector<bool>{false, false, false}));
    // setChecked does not emit clicked, so handlers connected to clicks stay quiet when the
    // program sets the state.
    EXPECT_EQ(clicks.count(), 0);
}

}  // namespace
