// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "colour/colour_history.h"
#include "colour/formats.h"
#include "core/tcolor.h"
#include "platform/platform_services.h"
#include "ui/common/color_picker.h"
#include "ui/common/swatch.h"
#include "ui/main/widgets.h"

class QMenu;
class QMimeData;

namespace tintwell {

// The vendor's web address, shown and linked in the status strip.
inline constexpr std::string_view kVendorWebAddress = "https://www.tintwell.example/";

// The main window: the image preview, the current colour with its inverse, corrected inverse and
// palette, and the inputs that change the colour. Every component is a public member named as
// designed, with the same objectName; the handlers carry the designed names too. Each handler
// catches at its boundary and hands errors to the standard error box.
class TfrmTintwell : public QWidget {
public:
    explicit TfrmTintwell(TPlatformServices& platform, QWidget* parent = nullptr);
    ~TfrmTintwell() override;

    TColor CurrentColor() const noexcept { return FCurrentColor; }

    // The screen picker, which start-up makes after this window and connects before showing it;
    // null clears it (start-up does so once the picker is gone).
    void SetColorPicker(IColorPicker* picker) noexcept { FPicker = picker; }

    // The Open Image road for a file chosen elsewhere than in the dialog (the command line, a drop):
    // the preview shows it and its average becomes current; a file that fails goes to the error box.
    void OpenImage(const std::string& fileName);
    // A picture from elsewhere than a file (the clipboard): the preview shows it and its average
    // becomes current.
    void ShowImage(const QImage& image);

    // The picture file a drop or a paste names: one local file (a path or a file URL) whose
    // extension the graphic formats know; nothing otherwise.
    static std::optional<std::string> PictureFileOf(const QMimeData& data);

    // Ctrl+V: an image on the clipboard is analysed; a picture file's name or URL is opened; anything
    // else beeps.
    QAction* actPaste;

    // Ctrl+Shift+C anywhere in the window: the current colour, in the default copy format, on the
    // clipboard. A code field's own Ctrl+C still copies its text.
    QAction* actCopyColor;

    // The context menu's entries for a colour: "Copy #RRGGBB" and "Copy R,G,B", each putting that
    // text on the clipboard; "Copy as", one entry per format in the table's order, each showing the
    // text it copies; "Default copy format", the formats' labels with the default checked. Every
    // swatch's menu holds them, and every code field's, for its column.
    void AddCopyActions(QMenu& menu, TColor colour);

    // The format of Ctrl+Shift+C and of the swatches' tips: the one stored under the program's own
    // settings key when the window was made (the default for a name that is no format), or the one
    // chosen since.
    const TColorFormat& CopyFormat() const noexcept { return *FCopyFormat; }

    // Ctrl+Z: the colour that was current before the last one made current (the correction mode is
    // no step). Ctrl+Shift+Z and Ctrl+Y: forward again. A code field with an edit of the user's to
    // undo keeps the keys for its text.
    QAction* actUndo;
    QAction* actRedo;

    // The context menu's entries for the colours kept: "Recent colours", the newest colours (each
    // with a swatch icon and its code in the default copy format; choosing one makes it current)
    // and "Clear recent colours"; then "Export colours…", which writes the current colour's set and
    // the recent colours to a file of the type chosen in the save dialog. Every swatch's and code
    // field's menu holds them, after the copy entries.
    void AddHistoryActions(QMenu& menu);

    // The colours made current by the user, newest first: read from the settings store when the
    // window was made, written back at every change.
    const TRecentColors& RecentColors() const noexcept { return FRecent; }

    QFrame* Panel1;
    TImage* Image1;
    QToolButton* pbColorPicker;
    QPushButton* Button1;
    QLabel* Label9;
    QComboBox* cmbCorrection;
    QLabel* Label6;
    TShape* shpAvg;
    QLabel* Label7;
    TShape* shpAvgInv;
    TShape* shpAvgInvCorrected;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label8;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* HTML;
    TEdit* dfR;
    TEdit* dfG;
    TEdit* dfB;
    TEdit* dfHTML;
    TEdit* dfRi;
    TEdit* dfGi;
    TEdit* dfBi;
    TEdit* dfHTMLi;
    TEdit* dfRc;
    TEdit* dfGc;
    TEdit* dfBc;
    TEdit* dfHTMLc;
    QGroupBox* gbPallette;
    TShape* shpScheme1;
    TShape* shpScheme2;
    TShape* shpScheme3;
    TShape* shpScheme4;
    TShape* shpScheme5;
    QLabel* lblHTML1;
    QLabel* lblHTML2;
    QLabel* lblHTML3;
    QLabel* lblHTML4;
    QLabel* lblHTML5;
    QLabel* lblRGB1;
    QLabel* lblRGB2;
    QLabel* lblRGB3;
    QLabel* lblRGB4;
    QLabel* lblRGB5;
    THtmlStatusBar* pnlStatusBar;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateComponents();
    void CreatePreview();
    void CreateCommandRow();
    void CreateAverageSwatches();
    void CreateReadoutGrid();
    void CreatePalette();
    void CreateStatusBar();
    void CreatePasteAction();
    void CreateCopyAction();
    void CreateUndoActions();
    void ConnectHandlers();

    void FormCreate();
    void FormShow();
    void ShowColor(TColor color);
    // The road of every colour a user's act makes current: shown, then first among the recent
    // colours, then a step to undo. Raises, once everything else is done, when the store does not
    // keep the recent colours (only the first time in a run).
    void MakeColorCurrent(TColor color);
    // A code field's exit: a colour other than the current one is the user's and takes that road;
    // the current one again (a Tab through the fields) is only shown again.
    void ShowTypedColor(TColor color);
    // Writes the recent colours to the settings store; raises only at the first refusal of a run.
    void StoreRecentColors();
    void ClearRecentColors();
    void ExportColours();
    void actUndoExecute();
    void actRedoExecute();
    // The swatches' tips for the colours they show now, in the default copy format.
    void ShowSwatchTips();
    void CopyText(const std::string& text);
    // Applies a format for this run, then keeps it in the settings store; raises, once the format
    // applies, when the store does not keep it.
    void SetCopyFormat(const TColorFormat& format);

    void Button1Click();
    void actPasteExecute();
    // The part of Open Image after the choice: load, preview, average. Raises what the load raises.
    void LoadImage(const std::string& fileName);
    void dfRExit();
    void dfGExit();
    void dfBExit();
    void ChannelExit(TEdit& field, int channel);
    void dfHTMLExit();
    void cmbCorrectionChange();
    void SwatchMouseUp(const TShape& swatch, Qt::MouseButton button);
    void pbColorPickerClick();
    void Image1MouseUp(Qt::MouseButton button);
    void PickerColorChanged();
    void PickerStarted();
    void PickerStopped();
    void pnlStatusBarLinkClick(const std::string& target);

    TPlatformServices& FPlatform;
    TColor FCurrentColor = 0;
    bool FOpeningImage = false;
    IColorPicker* FPicker = nullptr;
    const TColorFormat* FCopyFormat = &ColorFormatOrDefault(kDefaultColorFormat);
    TRecentColors FRecent;
    TColorUndo FUndo{0};
    // The store refused the recent colours once in this run and the user has been told.
    bool FRecentRefusalShown = false;
};

} // namespace tintwell
