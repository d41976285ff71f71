#pragma once

#include <optional>

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>

namespace viewer::mainwindow {

// The font colour of a whole row by its state digit: red for a camera that
// has not answered (empty) or answered with names of the second kind ("1"),
// navy for one that answered with names of the first kind ("3"); any other
// caption keeps the list's colour.
std::optional<QColor> RowColour(const QString& stateDigit);

// Draws the rows of both camera lists in their state colours.
class RowColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The name a bookmark stores: what its column shows, unless that is one of
// the polling's placeholders, then the last real name the row had.
QString NameToStore(const QString& shown, const QString& lastReal, const QStringList& placeholders);

}  // namespace viewer::mainwindow
