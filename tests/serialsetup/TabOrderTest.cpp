// Tab in every window of the serial utility goes as the eye reads: along a
// row to the right, then down, and up only into a column further right; each
// field is named by its label.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "serialsetup/SettingsTransfer.h"
#include "serialsetup/TdlgComSetup.h"
#include "serialsetup/TformAdjOV7620.h"
#include "serialsetup/TformAdjTW9903.h"
#include "serialsetup/TformGetImage.h"
#include "tests/serialsetup/WindowOnCamera.h"

using namespace serialsetup;

namespace {

// Walks the focus chain of a window and compares the position of each control with that of the one
// before it. It works on any window that can be shown, so the main window and the dialogs share
// the same check.
class TabOrder : public WindowOnCamera {
protected:
    // The controls Tab reaches, in its order, with where they sit. Disabled
    // controls count: the rules enable them in place.
    static std::vector<QWidget*> chain(QWidget* window)
    {
        std::vector<QWidget*> out;
        // The chain is a ring that leads back to the window, which ends the loop. The limit of 500
        // stops it should the ring never return there. Tab widgets are left out, so only the
        // controls on their pages are compared.
        for (QWidget* w = window->nextInFocusChain(); w != window && out.size() < 500; w = w->nextInFocusChain())
            if (w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QTabWidget*>(w))
                out.push_back(w);
        return out;
    }

    // Adds the caption for buttons, so that a failure message can be matched with what is on
    // screen.
    static QString describe(QWidget* w)
    {
        QString text = w->objectName();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text += " \"" + b->text() + "\"";
        return text;
    }

    void expectFollowsTheEye(const std::string& name, QWidget* window)
    {
        window->show();
        const std::vector<QWidget*> order = chain(window);
        // The loop below starts at the second control and would pass silently on an empty list.
        ASSERT_FALSE(order.empty()) << name;
        constexpr int kSameRow = 6;
        for (size_t i = 1; i < order.size(); ++i) {
            QWidget* a = order[i - 1];
            QWidget* b = order[i];
            // Controls can have different parents, so positions are compared only after mapping
            // both to the window.
            const QPoint pa = a->mapTo(window, QPoint(0, 0));
            const QPoint pb = b->mapTo(window, QPoint(0, 0));
            // Controls up to 6 pixels apart in height count as one row, since a button and a field
            // on the same line may not share a top edge.
            const bool sameRow = std::abs(pa.y() - pb.y()) <= kSameRow;
            const bool backInRow = sameRow && pb.x() < pa.x();
            // From (200, 300) a step to (400, 40) is allowed, as it begins a column further right.
            // A step to (100, 40) or (200, 40) is an error.
            const bool upInColumn = pb.y() < pa.y() - kSameRow && pb.x() <= pa.x();
            EXPECT_FALSE(backInRow || upInColumn)
                << name << ": Tab goes from " << describe(a).toStdString() << " to " << describe(b).toStdString();
        }
        // Edits, lists and sliders carry no caption of their own and need an accessible name;
        // buttons are not checked for one.
        const auto isField = [](QWidget* w) {
            return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w);
        };
        // A window takes its texts once it is on screen.
        platform::pumpUntil([&] {
            // Running out of time is no failure in itself. The loop that follows then reports each
            // field still without a name.
            return std::none_of(order.begin(), order.end(),
                                [&](QWidget* w) { return isField(w) && w->accessibleName().isEmpty(); });
        }, 10000);
        for (QWidget* w : order) {
            if (isField(w)) {
                EXPECT_FALSE(w->accessibleName().isEmpty()) << name << ": " << describe(w).toStdString() << " is not named";
            }
        }
    }
};

TEST_F(TabOrder, MainWindowOfEachModelOnEachPage)
{
    for (int model = 0; model <= 6; ++model) {
        start(model);
        ASSERT_TRUE(IdentifyDevice(*window));
        for (int page = 0; page < window->pcSetting->count(); ++page) {
            // Only controls on the current page count as visible, so each page has to be turned to
            // before its order can be checked.
            window->pcSetting->setCurrentIndex(page);
            expectFollowsTheEye("model " + std::to_string(model) + ", page " + std::to_string(page), window.get());
        }
    }
}

TEST_F(TabOrder, PortDialogPictureViewerAndAdjustmentWindows)
{
    // Model 4 shows the channel buttons in the picture viewer and model 1 does not, so both
    // layouts are walked.
    for (int model : {1, 4}) {
        start(model);
        ASSERT_TRUE(IdentifyDevice(*window));
        TdlgComSetup port(window.get(), window->ApdComPort1);
        expectFollowsTheEye("port selection", &port);
        TformGetImage pictures(window.get(), window->ApdComPort1);
        expectFollowsTheEye("pictures, model " + std::to_string(model), &pictures);
    }
    // Uses the window left over from the last pass of the loop, the one for model 4.
    TformAdjOV7620 ov(window.get(), window->ApdComPort1);
    expectFollowsTheEye("adjust OV7620", &ov);
    TformAdjTW9903 tw(window.get(), window->ApdComPort1);
    expectFollowsTheEye("adjust TW9903", &tw);
}

}  // namespace
