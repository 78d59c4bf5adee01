// The yardstick of WindowStartupBench: a dialog like the program's main
// window, written plainly with FLTK. A scheme choice, a list of three
// principals, ten permission rows of an Allow and a Deny check box, a text
// box with the permission string and two buttons; Fl::run until the window
// is closed.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <array>

int main(int argc, char** argv) {
  constexpr std::array<const char*, 10> kPermissions = {
      "View the screen",         "Control the keyboard",  "Control the pointer", "Use the clipboard",
      "Transfer files",          "Print",                 "Chat",                "Record the session",
      "Connect without consent", "Change the settings"};

  Fl_Window window(480, 540, "Permissions");
  Fl_Choice scheme(120, 10, 200, 25, "Scheme:");
  scheme.add("System");
  scheme.add("Single sign-on");
  scheme.value(0);

  Fl_Hold_Browser principals(10, 45, 460, 80);
  principals.add("Administrator (root)");
  principals.add("Alice Example (alice)");
  principals.add("staff");
  principals.value(1);

  Fl_Box allowHeader(300, 135, 70, 20, "Allow");
  Fl_Box denyHeader(380, 135, 70, 20, "Deny");
  for (size_t i = 0; i < kPermissions.size(); ++i) {
    int y = 160 + static_cast<int>(i) * 28;
    auto* label = new Fl_Box(10, y, 280, 25, kPermissions[i]);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    new Fl_Check_Button(320, y, 25, 25);
    new Fl_Check_Button(400, y, 25, 25);
  }

  Fl_Input text(10, 450, 460, 30);
  text.value("root:f,alice:skpc,%staff:d");
  Fl_Button ok(290, 500, 85, 28, "OK");
  Fl_Button cancel(385, 500, 85, 28, "Cancel");
  window.end();
  window.show(argc, argv);
  return Fl::run();
}
