#include "serialsetup/StringTable.h"

#include <map>

namespace serialsetup {

namespace {

// Each window adds its own block of texts.
const std::map<int, const char*>& table()
{
    static const std::map<int, const char*> texts = {
        // Buttons shared by the dialogs.
        {1000, "OK"},
        {1001, "Cancel"},

        // Port choice and baud detection.
        {1100, "Com Port Selection"},
        {1101, "Com Port:"},
        {1102, "Detecting Baud Rate "},
        {1103, " Please Wait..."},

        // Main window and reboot.
        {1480, "ZorovaZAV Setup"},
        {1483, "Please Wait..."},
        {1484, " Second !"},
        {1485, "Reboot Device OK !"},
    };
    return texts;
}

}  // namespace

QString LoadStr(int id)
{
    const auto it = table().find(id);
    return it == table().end() ? QString() : QString::fromUtf8(it->second);
}

}  // namespace serialsetup
