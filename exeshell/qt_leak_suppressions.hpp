#pragma once
// Qt 5's offscreen platform never frees the screen it creates, so in a build
// with LeakSanitizer every Qt program would fail at exit on Qt's account.
// What Qt leaves behind is named here, so that only leaks of our own are
// reported. Include in the one file of a program that holds main().
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libqoffscreen.so\n"
         "leak:QScreen::QScreen\n"
         "leak:QPlatformScreen::QPlatformScreen\n"
         "leak:QWindowSystemInterface::handleScreenAdded\n"
         "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
         "leak:QObject::QObject\n";
}
#endif
