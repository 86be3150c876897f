// The styles of the eight task depths and the styles dialog: the user edits one text
// style per depth of the task tree and stamps them onto the label cells of the tasks.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QDialog>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;

namespace sheet {
class Sheet;
class Workbook;
} // namespace sheet

namespace sheetcommands {

inline constexpr int DepthCount = 8;

// The attributes of a depth style as the estimate window names them (GetWhatFont).
inline constexpr const char* DepthFontName = "FontNameX";
inline constexpr const char* DepthFontSize = "FontSizeX";
inline constexpr const char* DepthFontBold = "FontBoldX";
inline constexpr const char* DepthFontItalic = "FontItalicX";
inline constexpr const char* DepthFontUnderline = "FontUnderlineX";
inline constexpr const char* DepthAlignment = "AlignmentX";
inline constexpr const char* DepthForeColor = "ForeColorX";

// Alignment codes of a depth style.
enum DepthAlign : qint16 { DepthAlignLeft = 0, DepthAlignRight = 1, DepthAlignCenter = 2 };

struct DepthStyle {
    QString name = QStringLiteral("Arial");
    double size = 8.25; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint16 alignment = DepthAlignLeft;
    sheet::Color color = 0;
};

// The estimate window's access to its depth styles.
struct DepthStyleAccess {
    std::function<QVariant(const QString& code, int index)> get;
    std::function<void(const QString& code, int index, const QVariant& value)> write;
};

// Stamps the styles' fonts onto column B of the bordereau rows of the tasks on rows `first`
// to `last` of the task sheet, stopping at the first blank key; only 16-character keys are
// stamped, each with the style of its depth (a key starting with "00" with the first). `record` receives each stamped
// task's first bordereau row and its key.
void StampDepthStyles(sheet::Workbook& book, const std::array<DepthStyle, DepthCount>& styles, int first, int last,
                      const std::function<void(int row, const QString& key)>& record);

class Police : public QDialog {
public:
    // `bordereau` gives the selection the styles are stamped on; `runModal` runs the palette.
    Police(DepthStyleAccess access, const sheet::Sheet& bordereau, std::function<void(QDialog&)> runModal,
           QWidget* parent = nullptr);

    std::array<QLabel*, DepthCount> Label34{};
    QFrame* SSFrame20 = nullptr;
    QToolBar* SSActiveToolBars1 = nullptr;
    QComboBox* FontBox = nullptr;    // "ID_Font"
    QComboBox* SizeBox = nullptr;    // "ID_Size"
    QPushButton* Command3 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel

    // The dialog's tool of that id ("ID_Bold" ...).
    QToolButton* Tool(const QString& id) const;
    void Label34_Click(int index);
    const std::array<DepthStyle, DepthCount>& Styles() const { return styles_; }
    // After OK: the task-sheet rows to stamp, none when only the styles are kept.
    std::optional<std::pair<int, int>> RowsToProcess() const { return rows_; }
    // Writes the eight styles into the window's depth styles.
    void StoreStyles() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolbar();
    void ToolClick(const QString& id, bool pressed);
    void ChooseColor();
    void ShowSample(int index);
    void ShowSampleInToolbar();
    void Command3_Click();

    DepthStyleAccess access_;
    const sheet::Sheet& bordereau_;
    std::function<void(QDialog&)> runModal_;
    std::array<DepthStyle, DepthCount> styles_{};
    std::optional<std::pair<int, int>> rows_;
    int current_ = 0;
    bool ready_ = false;
};

} // namespace sheetcommands
