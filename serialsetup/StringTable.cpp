/*
 * Turns a text number into the wording shown on screen. The wordings sit in one read-only map that
 * is built on the first lookup and shared by later ones, so callers need no set-up step. A lookup
 * copies the stored UTF-8 literal into a new QString; a number without an entry yields an empty
 * string instead of an error, so a mistyped number shows up as a blank caption rather than a
 * failure.
 */
#include "serialsetup/StringTable.h"

#include <map>

namespace serialsetup {

namespace {

// Each window adds its own block of texts.
const std::map<int, const char*>& table()
{
    // Built once, when the function is first called, so a window constructed early in the program
    // still finds the texts ready. The keys must stay unique: std::map holds one entry per key,
    // and a repeated number would compile and quietly lose one of its two wordings. The numbering
    // has gaps, such as 1428 and 1431. Equal wordings may stand under several numbers (1303, 1476
    // and 1601 are all "E&xit"), so changing one leaves the others alone. Blanks at the ends
    // matter where pieces are joined: 1102, a rate and 1103 give "Detecting Baud Rate 9600 Please
    // Wait...".
    static const std::map<int, const char*> texts = {
        // Buttons shared by the dialogs.
        {1000, "OK"},
        {1001, "Cancel"},

        // Port choice and baud detection.
        {1100, "Com Port Selection"},
        {1101, "Com Port:"},
        {1102, "Detecting Baud Rate "},
        {1103, " Please Wait..."},

        // Wait banner.
        {1200, "Reading Data Please Wait..."},

        // Picture viewer.
        {1300, "Get Image"},
        {1301, "Continuous Read"},
        {1302, "&Start"},
        {1303, "E&xit"},
        {1304, "No Answer !"},
        {1305, "Number of Images Read : "},

        // Main window: pages and Primary Setup.
        {1400, "Primary Setup"},
        {1401, "Security Setup"},
        {1402, "Camera Setup"},
        {1403, "DNS IP Address"},
        {1404, "Camera IP Address"},
        {1405, "Subnet Mask"},
        {1406, "Default Gateway"},
        {1407, "Camera Port"},
        {1408, "Camera Category"},
        {1409, "Public Password"},
        {1410, "Spervisior Password"},
        {1411, "Publisher Name"},
        {1412, "Camera Name"},
        {1413, "Camera Time"},
        {1414, "Synchronize with computer"},
        {1415, "Year"},
        {1416, "Month"},
        {1417, "Date"},
        {1418, "Hour"},
        {1419, "Minute"},
        {1420, "Second"},
        {1421, "Monday"},
        {1422, "Tuesday"},
        {1423, "Wednesday"},
        {1424, "Thursday"},
        {1425, "Friday"},
        {1426, "Saturday"},
        {1427, "Sunday"},
        {1429, "Com Port Baud Rate"},
        {1430, "Alert Computer When Triggered Through Com Port"},
        {1432, "Firmware Version"},
        {1433, "MAC Address"},

        // Main window: Security Setup.
        {1434, "Trigger Input"},
        {1435, "Activate Device #0. (Normal: Close)"},
        {1436, "Device #1."},
        {1437, "Device #2."},
        {1438, "Device #3."},
        {1439, "Device #4."},
        {1440, "Device #5."},
        {1441, "Device #6."},
        {1442, "Device #7."},
        {1443, "Device #8."},
        {1444, "Normal:"},
        {1445, "Open"},
        {1446, "Close"},
        {1447, "Activate Motion Detection"},
        {1448, "Sensitivity"},
        {1449, "H."},
        {1450, "M."},
        {1451, "L."},
        {1452, "Always"},
        {1453, "From ((24)h/m)"},
        {1454, "To ((24)h/m)"},
        {1455, "Activate EMail Function"},
        {1456, "Number of Images Send"},
        {1457, "Attached Image Size"},
        {1458, "Log in EMail Server"},
        {1459, "Account Name"},
        {1460, "Account Password"},
        {1461, "EMail Server"},
        {1462, "EMail Sender"},
        {1463, "EMail Receiver"},
        {1464, "EMail CC"},
        {1465, "EMail Subject"},
        {1466, "Trigger Remote IP"},
        {1467, "Manually Activate Trigger Output"},
        {1468, "Trigger Output Duration Upon Trigger"},
        {1469, "Security Function Delay Time Upon Activation"},

        // Main window: buttons, menu, commands.
        {1470, "&Read"},
        {1471, "&Update"},
        {1472, "Re&boot"},
        {1473, "View &Image..."},
        {1474, "&Configure..."},
        {1475, "&File"},
        {1476, "E&xit"},
        {1477, "&Function"},
        {1478, "&Help"},
        {1479, "&About..."},
        {1480, "ZorovaZAV Setup"},
        {1481, "ZorovaZAV Setup Version"},
        {1482, "Restart Device Confirmation!"},
        {1483, "Please Wait..."},
        {1484, " Second !"},
        {1485, "Reboot Device OK !"},
        {1486, "Change Baud Rate Successful !"},
        {1487, "Daily"},

        // Settings transfer.
        {1500, "Error !"},
        {1501, "Read Successfully."},
        {1502, "Update Successfully."},
        {1503, "Reading Please Wait..."},
        {1504, "Updating Please Wait..."},
        {1505, "Read"},
        {1506, "Update"},
        {1507, "Failed !"},

        // Adjustment windows.
        {1600, "Adjust Images"},
        {1601, "E&xit"},
        {1602, "AUTO"},
        {1603, "Brightness"},
        {1604, "Contrast"},
        {1605, "Saturation"},
        {1606, "Backlight"},
        {1607, "Exposure"},
        {1608, "Sharpness"},
        {1609, "Hue"},
        {1610, "Flick"},
        {1611, "Default"},

        // Main window: later additions.
        {1700, "Activate Security Function"},
        {1701, "Activate Optional Devices"},
        {1702, "Upon Trigger"},
        {1703, "Trigger Output"},
        {1704, "Image Settings"},
        {1705, "(Sec.)"},
        {1706, "Upon Trigger"},
        {1707, "Enable PPPoE"},
        {1708, "PPPoE Login Name:"},
        {1709, "PPPoE Password:"},
        {1710, "Enable DHCP"},
    };
    // The map has static lifetime, so handing out a reference is valid after the function returns.
    return texts;
}

}  // namespace

QString LoadStr(int id)
{
    // find() leaves an unknown number as an ordinary result; at() would throw, and operator[] does
    // not exist for a const map.
    const auto it = table().find(id);
    // LoadStr(1000) gives "OK", while LoadStr(1428) reaches end() and gives a null QString, for
    // which isEmpty() is true. The literals have to be valid UTF-8, because fromUtf8() replaces
    // malformed bytes instead of reporting them.
    return it == table().end() ? QString() : QString::fromUtf8(it->second);
}

}  // namespace serialsetup
