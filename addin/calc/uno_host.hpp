#pragma once
// The host interface over UNO: what the commands ask of the spreadsheet
// program, answered by the Calc document of the frame a click came from.
// Every UNO exception becomes a Failure with a Chinese description.
#include <com/sun/star/awt/XToolkit2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/task/XStatusIndicator.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "calc/event_record.hpp"
#include "calc/uno_worksheet.hpp"
#include "host/host.hpp"

namespace vialtrak::calc {

class TextWindow;

class UnoHost final : public host::Host {
 public:
  explicit UnoHost(css::uno::Reference<css::uno::XComponentContext> context);
  ~UnoHost() override;

  // The frame of one click, for its length. Clicks nest (a click during the
  // hold of another runs inside it); each scope gives the previous frame back
  // at its end, and the outermost one turns screen updating back on, as the
  // spreadsheet program does when a command ends, even by a failure.
  class ClickScope {
   public:
    ClickScope(UnoHost& host, css::uno::Reference<css::frame::XFrame> frame);
    ~ClickScope();
    ClickScope(const ClickScope&) = delete;
    ClickScope& operator=(const ClickScope&) = delete;

   private:
    UnoHost& host_;
    css::uno::Reference<css::frame::XFrame> previous_;
  };

  // The office is closing: the text window goes, the document is unlocked.
  void Shutdown() noexcept;

  host::Worksheet& Worksheets(std::string_view name) override;
  void SetScreenUpdating(bool on) override;
  void SetStatusBar(const std::string& text) override;
  void ResetStatusBar() override;
  std::string GetOpenFilename(const std::string& fileFilter, const std::string& title) override;
  std::string GetSaveAsFilename(const std::string& initialName, const std::string& fileFilter,
                                const std::string& title) override;
  host::MsgAnswer MsgBox(const std::string& prompt, host::MsgButtons buttons, const std::string& title) override;
  int32_t SelectFromList(const std::string& title, const std::string& prompt, const std::vector<std::string>& entries,
                         int32_t preselected) override;
  std::string WorkbookIdentity() override;
  void ActivateMicrosoftApp(int32_t index) override;
  void ShowTextWindow() override;
  std::string RouteDrawingPath() override;
  std::string WorkbookPath() override;
  int32_t TickCount() override;
  void Sleep(int32_t milliseconds) override;
  void DoEvents() override;
  bool InputPending() override;
  void Progress(std::string_view task, int64_t done, int64_t total) override;

 private:
  css::uno::Reference<css::frame::XModel> Document() const;
  css::uno::Reference<css::awt::XWindowPeer> DialogParent() const;
  const css::uno::Reference<css::awt::XToolkit2>& Toolkit();
  void ResetIndicator();
  void UnlockDocument() noexcept;
  std::string FileDialog(bool save, const std::string& initialName, const std::string& fileFilter,
                         const std::string& title);

  css::uno::Reference<css::uno::XComponentContext> context_;
  css::uno::Reference<css::frame::XFrame> frame_;  // of the running click
  css::uno::Reference<css::awt::XToolkit2> toolkit_;
  int clickDepth_ = 0;
  // Worksheets handed out during the clicks running now, by document and name.
  std::map<std::pair<const void*, std::string>, std::unique_ptr<UnoWorksheet>> sheets_;
  css::uno::Reference<css::frame::XModel> lockedDocument_;  // screen updating off
  css::uno::Reference<css::task::XStatusIndicator> indicator_;
  css::uno::Reference<css::frame::XFrame> indicatorFrame_;
  std::chrono::steady_clock::time_point lastMessagePass_;
  std::unique_ptr<TextWindow> textWindow_;
  EventRecord record_;
};

}  // namespace vialtrak::calc
