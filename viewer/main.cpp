#include <QMainWindow>

#include "platform/Application.h"
#include "viewer/link/LangFile.h"

int main(int argc, char** argv)
{
    // Shows exceptions that escape handlers; prompts use Qt's own dialogs
    // (the interaction seam's default).
    platform::Application app(argc, argv);
    QApplication::setApplicationName("Kestro_AP");
    QMainWindow window;
    viewer::LangFile lang;
    viewer::LoadLanguage(lang, {viewer::LangItem::caption(&window, 75)});
    window.resize(800, 600);
    window.show();
    return app.exec();
}
