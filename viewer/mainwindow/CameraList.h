#pragma once

#include <cstdint>

#include <QString>
#include <QTreeWidget>

#include "viewer/link/CameraEndpoint.h"

namespace viewer::mainwindow {

// What the viewer knows of one listed camera.
struct TCamStat {
    uint8_t TriggerInput = 0;
    uint8_t TriggerOutput = 0;
    uint8_t MotionDetect = 0;
    int32_t Countdown = 60;
    // 1 while the main window is logged in to this camera.
    uint8_t ConnectedMark = 0;

    // What a status reply reports: 1/2 trigger input on/off, 3/4 trigger
    // output on/off, 5/6 motion detection on/off. Other codes change nothing.
    void SetFlag(int code);
};

// A row of a camera list: the state digit as its caption, then camera name,
// publisher name, address and port; it owns its TCamStat.
class CameraListItem : public QTreeWidgetItem {
public:
    enum Column { StateColumn = 0, CameraNameColumn, PublisherNameColumn, AddressColumn, PortColumn };

    CameraListItem(const QString& address, const QString& portText, const QString& cameraName = QString(),
                   const QString& publisherName = QString());

    QString Address() const { return text(AddressColumn); }
    QString PortText() const { return text(PortColumn); }
    // The port as a number; 0 when the text holds none.
    int Port() const;
    // The row's camera: compared and sent to by address, whatever the
    // written form of the address or port.
    link::CameraEndpoint Endpoint() const;

    TCamStat Stat;
    // The port number as the row was made (the lists keep it beside the text).
    int ImageIndex = 0;
    // The last names the row had from the bookmark file or from the camera,
    // kept while the columns show the polling's texts.
    QString LastCameraName;
    QString LastPublisherName;
    // Writes a name that came from the file or the camera.
    void SetRealName(int column, const QString& name);
};

// The bookmarks (Tag 0) and the search results (Tag 1): read-only lists of
// whole rows, one selected at a time, in the order the rows were put in.
class CameraListView : public QTreeWidget {
    Q_OBJECT
public:
    CameraListView(QWidget* parent, const char* name, int tag);

    const int Tag;

    CameraListItem* Row(int index) const;
    int RowCount() const { return topLevelItemCount(); }
    // The last selected row, or null.
    CameraListItem* SelectedRow() const;
    // The last row whose address is `host`, or null.
    CameraListItem* LastRowWithAddress(const QString& host) const;
    // Writes `name` into `column` and `stateDigit` into the caption of every
    // row of `camera`.
    void SetNamesOf(const link::CameraEndpoint& camera, int column, const QString& name, const QString& stateDigit);

    // Gives the two name columns `width`, or what their captions need where
    // that is more. The port column fits any port, and the address takes
    // the rest of the visible width: no column runs past it, with or
    // without a scroll bar.
    void SetNameColumnsWidth(int width);

signals:
    // A click anywhere in the list, after the selection followed it.
    void Click();
    // A key released in the list (Qt key code).
    void KeyUp(int key);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void FitColumns();
    int NameColumnsWidth_ = 0;
};

}  // namespace viewer::mainwindow
