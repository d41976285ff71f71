/*
 * Lets the user walk the folders of the mounted volumes with a folder tree, a path label and a
 * drive list that stay in step. Changes of folder go through DirectoryListBox::setDirectory(),
 * which rebuilds the tree, updates the attached label and then signals the drive list. A choice in
 * the drive list calls the same method, and the signal that comes back only moves the combo box
 * selection, so the two do not chase each other.
 */
#include "platform/FolderWidgets.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStorageInfo>

#include "platform/Widgets.h"

namespace platform {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setMinimumWidth(1);
    // The layout ignores the text's width; otherwise a long path would widen the window instead of
    // being shortened.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void PathLabel::setPath(const QString& path)
{
    m_path = path;
    setToolTip(path);
    elide();
}

void PathLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void PathLabel::elide()
{
    // Shortening starts from the full path, not the text on show, so a wider label regains the
    // characters it had dropped.
    setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, width()));
}

DirectoryListBox::DirectoryListBox(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(12);
    // The path is read out before the call because rebuilding the tree deletes the activated item.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (item)
            setDirectory(item->data(0, Qt::UserRole).toString());
    });
}

bool DirectoryListBox::setDirectory(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    // Cleaning makes spellings such as "/usr/share/" and "/usr/./share" equal, so neither counts
    // as a change of folder.
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    const bool changed = clean != m_directory;
    m_directory = clean;
    // The tree is read again even for the same folder, and listeners are told only after it shows
    // the new one.
    rebuild();
    if (changed)
        emit directoryChanged(m_directory);
    return true;
}

void DirectoryListBox::refresh()
{
    rebuild();
}

void DirectoryListBox::setDirLabel(PathLabel* label)
{
    m_label = label;
    if (m_label)
        m_label->setPath(QDir::toNativeSeparators(m_directory));
}

void DirectoryListBox::rebuild()
{
    clear();
    // The chain of parents from the top, each one level deeper.
    QStringList chain;
    // For /usr/share the chain becomes "/", "/usr", "/usr/share"; prepending puts the root first.
    for (QDir dir(m_directory);;) {
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    QTreeWidgetItem* parentItem = nullptr;
    QTreeWidgetItem* current = nullptr;
    for (const QString& folder : chain) {
        // A root has no file name, so its path serves as the text.
        const QString name = QDir(folder).isRoot() ? folder : QFileInfo(folder).fileName();
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        item->setText(0, name);
        item->setData(0, Qt::UserRole, folder);
        item->setExpanded(true);
        parentItem = item;
        current = item;
    }
    const QStringList children =
        QDir(m_directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& child : children) {
        auto* item = new QTreeWidgetItem(current);
        item->setText(0, child);
        item->setData(0, Qt::UserRole, QDir(m_directory).filePath(child));
    }
    if (current) {
        current->setExpanded(true);
        setCurrentItem(current);
    }
    if (m_label)
        m_label->setPath(QDir::toNativeSeparators(m_directory));
}

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    }
    // Taking "/" out before sorting and putting it back in front keeps it first, and present even
    // if no volume reported it.
    roots.removeAll("/");
    roots.sort();
    roots.prepend("/");
    addItems(roots);
    // This signal comes from the user's choice only, not from setCurrentIndex(). If the folder
    // cannot be entered, the selection returns to the drive of the current one.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_list && !m_list->setDirectory(itemText(index)))
            follow(m_list->directory());
    });
}

void DriveComboBox::setDirList(DirectoryListBox* list)
{
    m_list = list;
    if (!m_list)
        return;
    connect(m_list, &DirectoryListBox::directoryChanged, this, &DriveComboBox::follow);
    follow(m_list->directory());
}

QString DriveComboBox::driveOf(const QString& path)
{
    const QStorageInfo volume(path);
    return volume.isValid() ? volume.rootPath() : QString("/");
}

void DriveComboBox::follow(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString drive = driveOf(path);
    int index = findText(drive);
    // A volume mounted after the list was filled is added at the end, outside the sorted order.
    if (index < 0) {
        addItem(drive);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

}  // namespace platform
