// Every window of the serial utility, with its own English texts, shows each
// caption whole and fits a 1366x768 screen.

#include <memory>

#include <gtest/gtest.h>

#include "serialsetup/TdlgComSetup.h"
#include "serialsetup/TformAdjOV7620.h"
#include "serialsetup/TformAdjTW9903.h"
#include "serialsetup/TformGetImage.h"
#include "serialsetup/TformWait.h"
#include "tests/serialsetup/WindowOnCamera.h"
#include "tests/support/WindowFit.h"

using namespace serialsetup;

namespace {

class SerialWindowFit : public WindowOnCamera {
protected:
    void expectFits(const char* name, QWidget* shown)
    {
        shown->show();
        const QStringList faults = testsupport::unfitTexts(shown);
        EXPECT_TRUE(faults.isEmpty()) << name << ":\n  " << faults.join("\n  ").toStdString();
    }
};

TEST_F(SerialWindowFit, EveryWindow)
{
    expectFits("main window", window.get());
    expectFits("port selection", std::make_unique<TdlgComSetup>(window.get(), window->ApdComPort1).get());
    expectFits("wait", std::make_unique<TformWait>(window.get()).get());
    expectFits("pictures", std::make_unique<TformGetImage>(window.get(), window->ApdComPort1).get());
    expectFits("adjust OV7620", std::make_unique<TformAdjOV7620>(window.get(), window->ApdComPort1).get());
    expectFits("adjust TW9903", std::make_unique<TformAdjTW9903>(window.get(), window->ApdComPort1).get());
}

}  // namespace
