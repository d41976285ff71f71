#include <QApplication>
#include <QMainWindow>

#include "viewer/link/LangFile.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestro_AP");
    QMainWindow window;
    viewer::LangFile lang;
    viewer::LoadLanguage(lang, {viewer::LangItem::caption(&window, 75)});
    window.resize(800, 600);
    window.show();
    return app.exec();
}
