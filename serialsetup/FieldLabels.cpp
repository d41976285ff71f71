/*
 * Links a label to the widgets of its field and derives their accessible names from its text.
 */
#include "serialsetup/FieldLabels.h"

#include <QLabel>
#include <QWidget>

namespace serialsetup {

void TieLabel(QLabel* label, const std::vector<QWidget*>& parts)
{
    if (!label || parts.empty())
        return;
    label->setBuddy(parts.front());
    QString name = label->text();
    // "&Camera IP:" becomes "Camera IP", so the last of four parts is named "Camera IP 4/4".
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    name = name.trimmed();
    int index = 0;
    for (QWidget* part : parts) {
        ++index;
        part->setAccessibleName(parts.size() == 1 ? name
                                                  : QStringLiteral("%1 %2/%3").arg(name).arg(index).arg(int(parts.size())));
    }
}

}  // namespace serialsetup
