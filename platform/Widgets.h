#pragma once

#include <QLabel>
#include <QString>

namespace platform {

// Names a component after the form's design, so that handlers, tests and
// style sheets find it by that name.
template <class W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A label that never takes its text for markup: texts may come from cameras
// or the language file.
inline QLabel* plainLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace platform
