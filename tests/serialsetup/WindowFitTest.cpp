// Every window of the serial utility, with its own English texts, shows each
// caption whole and fits a 1366x768 screen, in every state a user meets: the
// main window as each camera model and firmware shows it, in service mode and
// with its longest status text; the port dialog while it detects and after an
// error; the picture viewer with its counts; each adjustment window.

#include <memory>

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "serialsetup/DeviceItems.h"
#include "serialsetup/RateSearch.h"
#include "serialsetup/SettingsTransfer.h"
#include "serialsetup/StringTable.h"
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
    void expectFits(const std::string& name, QWidget* shown)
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

// Each model shows its own controls (PPPoE, DHCP, the mail panel, the
// adjust button, "Upon Trigger" texts); some firmware hides the mail login
// and the alert box.
TEST_F(SerialWindowFit, MainWindowAfterAReadOfEachModelAndFirmware)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } firmwares[] = {{"4.2.7", {4, 2, 7, 0}}, {"4.3.1", {4, 3, 1, 0}}};
    for (int model = 0; model <= 6; ++model)
        for (const auto& fw : firmwares) {
            start(model);
            camera->setItem('c', fw.bytes);
            ASSERT_TRUE(IdentifyDevice(*window));
            ASSERT_TRUE(TransferSettings(*window, kRead));
            expectFits("main window, model " + std::to_string(model) + ", firmware " + fw.name, window.get());
        }
}

TEST_F(SerialWindowFit, MainWindowInServiceModeAndWithItsLongestStatus)
{
    ASSERT_TRUE(IdentifyDevice(*window));
    ASSERT_TRUE(TransferSettings(*window, kRead));
    StatusBarDoubleClicks = 10;
    window->sbMainDblClick();
    ASSERT_FALSE(window->bLoadDefault->isHidden());
    expectFits("main window in service mode", window.get());

    QString longest = DeviceLostText();
    for (const QString& text : {CameraNotFoundText()})
        if (window->sbMainPanel->fontMetrics().horizontalAdvance(text) >
            window->sbMainPanel->fontMetrics().horizontalAdvance(longest))
            longest = text;
    for (int row = 1; row <= kItemRows; ++row)
        for (int verb : {1505, 1506}) {
            const QString failed = LoadStr(verb) + itemName(row) + LoadStr(1507);
            if (window->sbMainPanel->fontMetrics().horizontalAdvance(failed) >
                window->sbMainPanel->fontMetrics().horizontalAdvance(longest))
                longest = failed;
        }
    window->SetStatusText(longest);
    expectFits("main window, status \"" + longest.toStdString() + "\"", window.get());
}

TEST_F(SerialWindowFit, PortDialogWhileDetectingAndAfterAnError)
{
    TdlgComSetup dialog(window.get(), window->ApdComPort1);
    dialog.show();
    for (const QString& text : {LoadStr(1102) + QStringLiteral("115200") + LoadStr(1103), QString::fromUtf8("錯誤!")}) {
        dialog.labelError->setText(text);
        expectFits("port selection showing \"" + text.toStdString() + "\"", &dialog);
    }
}

// The four-input models show the channel buttons.
TEST_F(SerialWindowFit, PictureViewerWithItsCountsForEachKindOfModel)
{
    for (int model : {1, 4}) {
        start(model);
        ASSERT_TRUE(IdentifyDevice(*window));
        TformGetImage viewer(window.get(), window->ApdComPort1);
        viewer.show();
        ASSERT_EQ(viewer.sbCH[0]->isVisible(), model == 4);
        viewer.sbMainPanels[0]->setText(LoadStr(1305) + QStringLiteral("65535"));
        viewer.sbMainPanels[1]->setText(LoadStr(1304));
        viewer.sbMainPanels[2]->setText(QStringLiteral("153600"));
        viewer.sbMainPanels[3]->setText(QStringLiteral("T"));
        expectFits("pictures with counts, model " + std::to_string(model), &viewer);
    }
}

}  // namespace
