// Writes the switch panel's hover and normal button pictures into the
// folder given as the argument.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QGuiApplication>
#include <QImage>

#include "viewer/panels/SwitchPanelFaces.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // The variable has to be set before QGuiApplication is constructed, which reads it to pick its
    // platform. Offscreen lets the tool run without a display; a value already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (auto kind : viewer::panels::kRZ62ButtonKinds) {
        for (bool hover : {false, true}) {
            const auto file = folder / viewer::panels::RZ62ButtonFileName(kind, hover).toStdString();
            // The first picture that cannot be written ends the run; those saved before it stay in
            // the folder.
            if (!viewer::panels::RZ62ButtonPicture(kind, hover).save(QString::fromStdString(file.string()), "BMP")) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
