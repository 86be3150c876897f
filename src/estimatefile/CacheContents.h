// The cache contents window: lists the estimate copies of the cache, recovery
// and last-save folders, one tab each, and deletes, empties or copies them out.
// A database and its sidecars (log, index, journal) are one entry: listed and
// dated once, deleted together, and copied out as one complete file.
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;

namespace estimatefile {

class CacheContents : public QDialog {
    Q_OBJECT

public:
    explicit CacheContents(QWidget* parent = nullptr);

    // Controls: one tab, heading and list per folder (0 cache, 1 recovery,
    // 2 last saves). A list item's Qt::UserRole data is its real file name.
    QTabWidget* SSTab1 = nullptr;
    std::array<QLabel*, 3> Label1{};
    std::array<QListWidget*, 3> List1{};
    QPushButton* Command1 = nullptr; // delete
    QPushButton* Command2 = nullptr; // empty
    QPushButton* Command3 = nullptr; // close
    QPushButton* Command4 = nullptr; // copy out
    QTimer* Timer1 = nullptr;

    // Handlers.
    void Form_Load();
    void Form_Unload();
    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    // True once the window has closed (its busy state is then cleared).
    bool Unloaded = false;

    void done(int result) override;

private:
    int CurrentTab() const;
    QString SelectedFile() const;
    void SetControlsEnabled(bool enabled);
    void Refill();
    bool FillCacheList();
    void FillFolderList(int tab);
    void CopyOutFromCache(const QString& file);
    void CopyOutArchive(const QString& file);

    int cacheSelection_ = 0;
};

} // namespace estimatefile
