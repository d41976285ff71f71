#include "viewer/mainwindow/CameraList.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "viewer/mainwindow/CameraConnection.h"

namespace viewer::mainwindow {

void TCamStat::SetFlag(int code)
{
    switch (code) {
    case 1: TriggerInput = 1; break;
    case 2: TriggerInput = 0; break;
    case 3: TriggerOutput = 1; break;
    case 4: TriggerOutput = 0; break;
    case 5: MotionDetect = 1; break;
    case 6: MotionDetect = 0; break;
    default: break;
    }
}

CameraListItem::CameraListItem(const QString& address, const QString& portText, const QString& cameraName,
                               const QString& publisherName)
{
    setText(CameraNameColumn, cameraName);
    setText(PublisherNameColumn, publisherName);
    setText(AddressColumn, address);
    setText(PortColumn, portText);
    ImageIndex = Port();
    LastCameraName = cameraName;
    LastPublisherName = publisherName;
}

void CameraListItem::SetRealName(int column, const QString& name)
{
    setText(column, name);
    (column == CameraNameColumn ? LastCameraName : LastPublisherName) = name;
}

link::CameraEndpoint CameraListItem::Endpoint() const
{
    return link::CameraEndpoint(Address(), Port());
}

int CameraListItem::Port() const
{
    bool ok = false;
    const int port = PortText().trimmed().toInt(&ok);
    return ok ? port : 0;
}

CameraListView::CameraListView(QWidget* parent, const char* name, int tag) : QTreeWidget(parent), Tag(tag)
{
    setObjectName(name);
    setColumnCount(5);
    setHeaderLabels({"No.", "Camera Name", "Publisher Name", "IP Address", "Port"});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    hideColumn(CameraListItem::StateColumn);  // the state digit column has no width
    // The hidden state digit colours every cell of its row, but a changed
    // item repaints only its own cell: the rest of the row would keep the
    // old colour until something else covers it.
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (topLeft.column() > CameraListItem::StateColumn)
                    return;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    for (int column = 0; column < columnCount(); ++column)
                        update(model()->index(row, column, topLeft.parent()));
            });
}

CameraListItem* CameraListView::Row(int index) const
{
    return dynamic_cast<CameraListItem*>(topLevelItem(index));
}

CameraListItem* CameraListView::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : dynamic_cast<CameraListItem*>(selected.last());
}

CameraListItem* CameraListView::LastRowWithAddress(const QString& host) const
{
    CameraListItem* found = nullptr;
    for (int i = 0; i < RowCount(); ++i)
        if (CameraListItem* row = Row(i); row && SameHost(row->Address(), host))
            found = row;
    return found;
}

void CameraListView::SetNamesOf(const link::CameraEndpoint& camera, int column, const QString& name,
                                const QString& stateDigit)
{
    for (int i = 0; i < RowCount(); ++i) {
        CameraListItem* row = Row(i);
        if (!row || !(row->Endpoint() == camera))
            continue;
        row->SetRealName(column, name);
        row->setText(CameraListItem::StateColumn, stateDigit);
    }
}

void CameraListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void CameraListView::keyReleaseEvent(QKeyEvent* event)
{
    QTreeWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit KeyUp(event->key());
}

}  // namespace viewer::mainwindow
