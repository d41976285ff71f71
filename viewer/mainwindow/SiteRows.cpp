#include "viewer/mainwindow/SiteRows.h"

#include <QStringList>

namespace viewer::mainwindow {

std::optional<QColor> RowColour(const QString& stateDigit)
{
    if (stateDigit.isEmpty() || stateDigit == QLatin1String("1"))
        return QColor(255, 0, 0);
    if (stateDigit == QLatin1String("3"))
        return QColor(0, 0, 128);
    return std::nullopt;
}

void RowColourDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The state digit lives in the row's hidden first column. A selected
    // row keeps the highlight's own text colour: red or navy on the
    // highlight cannot be read.
    if (const auto colour = RowColour(index.siblingAtColumn(0).data().toString()))
        option->palette.setColor(QPalette::Text, *colour);
}

QString NameToStore(const QString& shown, const QString& lastReal, const QStringList& placeholders)
{
    return placeholders.contains(shown) ? lastReal : shown;
}

}  // namespace viewer::mainwindow
