#include "viewer/panels/TFormDuskhare.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace viewer {

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

TFormDuskhare::TFormDuskhare(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("FormDuskhare");
    setFixedSize(290, 218);
    ButtonUp = makeButton(this, "ButtonUp", "Up");
    ButtonDown = makeButton(this, "ButtonDown", "Down");
    ButtonLeft = makeButton(this, "ButtonLeft", "Left");
    ButtonRight = makeButton(this, "ButtonRight", "Right");
    ButtonZoomIn = makeButton(this, "ButtonZoomIn", "Zoom in");
    ButtonZoomOut = makeButton(this, "ButtonZoomOut", "Zoom Out");
    ButtonReset = makeButton(this, "ButtonReset", "Reset");
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(0, 3);
    Label5 = makeLabel(this, "Label5", "Speed ");
    Label1 = makeLabel(this, "Label1", "Oneshot");
    Label4 = makeLabel(this, "Label4", "LOW");
    Label2 = makeLabel(this, "Label2", "MID");
    Label3 = makeLabel(this, "Label3", "HIGH");

    auto* grid = new QGridLayout(this);
    grid->addWidget(ButtonUp, 0, 1);
    grid->addWidget(ButtonLeft, 1, 0);
    grid->addWidget(ButtonReset, 1, 1);
    grid->addWidget(ButtonRight, 1, 2);
    grid->addWidget(ButtonDown, 2, 1);
    grid->addWidget(ButtonZoomIn, 0, 3);
    grid->addWidget(ButtonZoomOut, 2, 3);
    grid->addWidget(Label5, 3, 0);
    grid->addWidget(TrackBar1, 3, 1, 1, 3);
    auto* scale = new QHBoxLayout;
    for (QLabel* l : {Label1, Label4, Label2, Label3})
        scale->addWidget(l);
    grid->addLayout(scale, 4, 1, 1, 3);

    LoadLanguage(LangFile_, {LangItem::text(ButtonUp, 516), LangItem::text(ButtonDown, 517),
                             LangItem::text(ButtonLeft, 518), LangItem::text(ButtonRight, 519),
                             LangItem::text(ButtonZoomIn, 520), LangItem::text(ButtonZoomOut, 521),
                             LangItem::text(ButtonReset, 522), LangItem::text(Label5, 523),
                             LangItem::text(Label1, 524), LangItem::text(Label4, 202),
                             LangItem::text(Label2, 201), LangItem::text(Label3, 200)});
}

}  // namespace viewer
