// zoz::MuAboutDialog: the product's about box built from ordinary elements:
// the program icon at the top left, beside it the version line and the about
// text, and one OK button below. OK, Return, Escape or closing the window
// hide it; it keeps its elements and can be shown again. It owns its dialog
// ("aboutdlg") and observes it.
#pragma once

#include <memory>

#include "plat/String.h"
#include "zoz/MuObserver.h"

namespace zoz {

class MuButtonBar;
class MuDialog;
class MuImage;
class MuLayout;
class MuText;

class MuAboutDialog : public MuObserver {
public:
  // The code that makes the box load its icon again (at the current ppmm).
  static constexpr int kNotifyRefreshImage = 7;

  // Builds the hidden box with the product's texts as product initialisation
  // left them (product::productVersionLine and productAboutText()), read once
  // here: a later rebuild of those texts does not reach this box. parent and
  // extra go to the dialog's creator; imageName names the icon (null: the
  // application's name, which is also the program icon's).
  MuAboutDialog(MuDialog* parent, void* extra, const char* imageName);
  // The same with the texts given: versionLine is plain text, shown
  // literally, aboutText is markup.
  MuAboutDialog(MuDialog* parent, void* extra, const char* imageName, const char* versionLine,
                const char* aboutText);
  // Stops observing, destroys the button bar, then the dialog.
  ~MuAboutDialog() override;
  MuAboutDialog(const MuAboutDialog&) = delete;
  MuAboutDialog& operator=(const MuAboutDialog&) = delete;

  // A click on the bar's button hides the dialog; code 7 loads the icon
  // again; everything else is ignored.
  void onEvent(MuElement* source, int code) override;
  // The icon at 96 x 96 units.
  void refreshImage();

  MuDialog* dialog() const { return dialog_.get(); }
  MuLayout* mainLayout() const { return main_; }
  MuLayout* row() const { return row_; }
  MuImage* image() const { return image_; }
  MuText* text() const { return text_; }
  MuButtonBar* buttons() const { return buttons_.get(); }
  const char* imageName() const { return imageName_.get(); }

private:
  std::unique_ptr<MuDialog> dialog_;
  MuLayout* main_ = nullptr;
  MuLayout* row_ = nullptr;
  plat::String imageName_;
  MuImage* image_ = nullptr;
  MuText* text_ = nullptr;
  // Declared after the dialog: it goes first.
  std::unique_ptr<MuButtonBar> buttons_;
};

}  // namespace zoz
