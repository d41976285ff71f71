#pragma once

#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QTreeWidget>

namespace platform {

// A label that shows a folder, cut in the middle with an ellipsis when the
// whole path does not fit its width.
class PathLabel : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY(PathLabel)
public:
    explicit PathLabel(QWidget* parent);
    void setPath(const QString& path);
    const QString& path() const { return m_path; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString m_path;
};

// The folder tree: the current folder below its parents, and its
// subfolders. Activating an entry (double click, Enter) opens it.
class DirectoryListBox : public QTreeWidget {
    Q_OBJECT
    Q_DISABLE_COPY(DirectoryListBox)
public:
    explicit DirectoryListBox(QWidget* parent);

    QString directory() const { return m_directory; }
    // Opens `path` when it is an existing folder; false otherwise, and the
    // tree stays where it was.
    bool setDirectory(const QString& path);
    // Reads the current folder again (after a folder was made in it).
    void refresh();
    // The label that shows the current folder.
    void setDirLabel(PathLabel* label);

signals:
    void directoryChanged(const QString& path);

private:
    void rebuild();
    QString m_directory;
    PathLabel* m_label = nullptr;
};

// The mounted volumes, "/" first; choosing one opens its top folder in the
// linked tree, and the list follows the tree's folder.
class DriveComboBox : public QComboBox {
    Q_OBJECT
    Q_DISABLE_COPY(DriveComboBox)
public:
    explicit DriveComboBox(QWidget* parent);
    void setDirList(DirectoryListBox* list);
    // The volume that holds `path`.
    static QString driveOf(const QString& path);

private:
    void follow(const QString& path);
    DirectoryListBox* m_list = nullptr;
};

}  // namespace platform
