#pragma once

class QWidget;

namespace testsupport {

// The X server takes a new clipboard owner only with a time later than the
// last owner's, and a program knows the server's time only from the events
// it receives. A test that drives a window through its actions, without
// input, holds the time of its last event, which another test program on
// the same server may have passed since. This changes a property of the
// widget's top-level window and waits until the server's notice of it has
// been handled, as a key press would bring the time up to date. False when
// no notice came within ten seconds or the platform is not X11.
bool refreshServerTime(QWidget* widget);

} // namespace testsupport
