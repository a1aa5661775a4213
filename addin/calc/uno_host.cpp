/*
 * Answers the commands' requests against the Calc document of the frame the running click came
 * from, and turns each UNO exception into a Failure with a Chinese message. A ClickScope sets
 * frame_ for the length of a click. When the outermost scope ends, it unlocks any document that
 * SetScreenUpdating(false) locked and drops the worksheets handed out during the click. Document
 * and DialogParent fall back to the desktop's current frame when no click frame is set. The
 * toolkit, status indicator and text window are made on first use and kept until Shutdown, which
 * the destructor also runs.
 */
#include "calc/uno_host.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include <com/sun/star/awt/MessageBoxButtons.hpp>
#include <com/sun/star/awt/MessageBoxResults.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XMessageBox.hpp>
#include <com/sun/star/awt/XReschedule.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/task/XStatusIndicatorFactory.hpp>
#include <com/sun/star/ui/dialogs/ExecutableDialogResults.hpp>
#include <com/sun/star/ui/dialogs/FilePicker.hpp>
#include <com/sun/star/ui/dialogs/TemplateDescription.hpp>
#include <osl/process.h>

#include "calc/calculator.hpp"
#include "calc/file_filter.hpp"
#include "calc/list_dialog.hpp"
#include "calc/text_window.hpp"
#include "calc/uno_strings.hpp"
#include "shell/launcher_folder.hpp"

namespace vialtrak::calc {
namespace {

namespace uno = css::uno;
namespace awt = css::awt;
namespace dialogs = css::ui::dialogs;
using uno::Reference;

// How long a row loop may go without a pass of the message loop. Calc has no
// call that tells whether input is waiting (GetInputState), so input is
// taken to be pending once this much time has gone by without a pass: the
// window stays responsive and a long command still runs at full speed.
constexpr auto kMessagePassInterval = std::chrono::milliseconds(100);

// Joins the caller's description with the UNO message. Being noreturn, it can end a catch block in
// a function that must return a value.
[[noreturn]] void Fail(const std::string& what, const uno::Exception& e) {
  throw Failure(what + ": " + Utf8(e.Message));
}

// Uses HOME when it is set and not empty, then the password entry of the current user, and /tmp
// when neither gives a folder.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/tmp";
}

// Everything before the last slash: "/a/b.ods" gives "/a", "/b.ods" gives "/" because the slash is
// at index 0, and a name with no slash gives an empty text.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// True only when stat succeeds and the path is a directory; a missing path gives false.
bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

UnoHost::UnoHost(Reference<uno::XComponentContext> context)
    : context_(std::move(context)), record_(EventRecord::FromEnvironment()) {}

UnoHost::~UnoHost() { Shutdown(); }

// Remembers the frame in force so the destructor can give it back. Only the outermost scope
// empties the worksheet cache. An empty frame leaves the current one in place, so a nested click
// without a frame keeps the outer click's frame.
UnoHost::ClickScope::ClickScope(UnoHost& host, Reference<css::frame::XFrame> frame)
    : host_(host), previous_(host.frame_) {
  if (host_.clickDepth_++ == 0) host_.sheets_.clear();
  if (frame.is()) host_.frame_ = std::move(frame);
}

// Only the outermost scope unlocks the document and drops the cached worksheets, because an outer
// click may still hold worksheets it was handed; the frame is given back at every level.
UnoHost::ClickScope::~ClickScope() {
  if (--host_.clickDepth_ == 0) {
    host_.UnlockDocument();
    host_.sheets_.clear();
  }
  host_.frame_ = previous_;
}

// The text window goes first, then the toolkit, then the status indicator is ended with any
// failure ignored, then the locked document is unlocked. A second run, as from the destructor
// after an explicit call, finds everything already cleared.
void UnoHost::Shutdown() noexcept {
  textWindow_.reset();
  toolkit_.clear();
  try {
    if (indicator_.is()) indicator_->end();
  } catch (const uno::Exception&) {
  }
  indicator_.clear();
  indicatorFrame_.clear();
  UnlockDocument();
  sheets_.clear();
  frame_.clear();
}

// Takes the click's frame, else the desktop's current frame, and returns the model of its
// controller. A missing frame, controller or model ends in the "no open spreadsheet document"
// Failure; a UNO exception on the way becomes a Failure carrying its message.
Reference<css::frame::XModel> UnoHost::Document() const {
  try {
    Reference<css::frame::XFrame> frame = frame_;
    if (!frame.is()) frame = css::frame::Desktop::create(context_)->getCurrentFrame();
    if (frame.is()) {
      if (const auto controller = frame->getController(); controller.is()) {
        if (auto model = controller->getModel(); model.is()) return model;
      }
    }
  } catch (const uno::Exception& e) {
    Fail("无法取得当前文档", e);
  }
  throw Failure("没有打开的电子表格文档");
}

// Looks the sheet up by name in the current document. A document that is not a spreadsheet throws,
// and so does an unknown sheet name, with a "subscript out of range" text.
host::Worksheet& UnoHost::Worksheets(std::string_view name) {
  const Reference<css::frame::XModel> model = Document();
  const Reference<css::sheet::XSpreadsheetDocument> document(model, uno::UNO_QUERY);
  if (!document.is()) throw Failure("当前窗口中的文档不是电子表格");
  try {
    const auto sheets = document->getSheets();
    const OUString sheetName = Ou(name);
    if (!sheets->hasByName(sheetName)) throw Failure("下标越界: 找不到工作表\"" + std::string(name) + "\"");
    Reference<css::sheet::XSpreadsheet> sheet(sheets->getByName(sheetName), uno::UNO_QUERY_THROW);
    // Keyed by the model's address as well as the name, so sheets with the same name in two open
    // documents stay apart.
    auto& slot = sheets_[{model.get(), std::string(name)}];
    // A worksheet handed out earlier in this click stays valid: it is kept,
    // not replaced.
    if (!slot) slot = std::make_unique<UnoWorksheet>(std::string(name), std::move(sheet));
    return *slot;
  } catch (const uno::Exception& e) {
    Fail("无法取得工作表\"" + std::string(name) + "\"", e);
  }
}

// Turning updating off locks the current document's controllers once and remembers that document.
// Turning it on unlocks that same document, even if the click's frame has changed since. A
// repeated off or on does nothing, so each lock is paired with exactly one unlock.
void UnoHost::SetScreenUpdating(bool on) {
  record_.Append(on ? "screen: on" : "screen: off");
  try {
    if (!on && !lockedDocument_.is()) {
      Reference<css::frame::XModel> model = Document();
      model->lockControllers();
      lockedDocument_ = std::move(model);
    } else if (on && lockedDocument_.is()) {
      // The member is emptied before the unlock call, so an unlock that throws leaves no document
      // recorded as locked.
      const Reference<css::frame::XModel> model = std::move(lockedDocument_);
      lockedDocument_.clear();
      model->unlockControllers();
    }
  } catch (const uno::Exception& e) {
    Fail("无法切换屏幕刷新", e);
  }
}

// Runs at the end of the outermost click and at shutdown. It never throws, so it can run from a
// destructor.
void UnoHost::UnlockDocument() noexcept {
  const Reference<css::frame::XModel> model = std::move(lockedDocument_);
  lockedDocument_.clear();
  try {
    if (model.is()) model->unlockControllers();
  } catch (const uno::Exception&) {
    // The document closed during the click: nothing is left to unlock.
  }
}

// The first text creates an indicator from the click frame and starts it with a range of 100;
// later texts only replace its text. An indicator made for another frame is ended first, so the
// text shows in the current window. A frame that offers no indicator leaves the text only in the
// record.
void UnoHost::SetStatusBar(const std::string& text) {
  record_.Append("status: " + text);
  try {
    if (indicator_.is() && indicatorFrame_ != frame_) ResetIndicator();
    if (!indicator_.is()) {
      const Reference<css::task::XStatusIndicatorFactory> factory(frame_, uno::UNO_QUERY);
      if (!factory.is()) return;  // no window, no status bar
      indicator_ = factory->createStatusIndicator();
      indicatorFrame_ = frame_;
      indicator_->start(Ou(text), 100);
    } else {
      indicator_->setText(Ou(text));
    }
  } catch (const uno::Exception& e) {
    Fail("无法显示状态栏文字", e);
  }
}

// Members are cleared before end is called, so if end throws, the next status text still starts a
// fresh indicator.
void UnoHost::ResetIndicator() {
  const Reference<css::task::XStatusIndicator> indicator = std::move(indicator_);
  indicator_.clear();
  indicatorFrame_.clear();
  if (indicator.is()) indicator->end();
}

void UnoHost::ResetStatusBar() {
  record_.Append("status: False");
  try {
    ResetIndicator();
  } catch (const uno::Exception& e) {
    Fail("无法恢复状态栏", e);
  }
}

// Shows done out of total as a percentage clamped to 0..100: 30 of 120 gives 25, and 130 of 120
// gives 100. Nothing happens without a started indicator, or when total is zero or less, which
// also keeps the division away from zero.
void UnoHost::Progress(std::string_view, int64_t done, int64_t total) {
  if (!indicator_.is() || total <= 0) return;
  try {
    indicator_->setValue(static_cast<sal_Int32>(std::clamp<int64_t>(done * 100 / total, 0, 100)));
  } catch (const uno::Exception&) {
    // Progress is for the eye only.
  }
}

// Created on first use and reused by message boxes and DoEvents.
const Reference<awt::XToolkit2>& UnoHost::Toolkit() {
  if (!toolkit_.is()) toolkit_ = awt::Toolkit::create(context_);
  return toolkit_;
}

// Gives the container window of the click frame, or of the desktop's current frame, as the parent
// peer. Any failure gives an empty reference instead of an exception.
Reference<awt::XWindowPeer> UnoHost::DialogParent() const {
  try {
    Reference<css::frame::XFrame> frame = frame_;
    if (!frame.is()) frame = css::frame::Desktop::create(context_)->getCurrentFrame();
    if (frame.is()) return Reference<awt::XWindowPeer>(frame->getContainerWindow(), uno::UNO_QUERY);
  } catch (const uno::Exception&) {
  }
  return {};
}

// An empty title falls back to the application title. YesNo gives a query box with Yes and No
// buttons; any other button set gives a plain box with OK, and then the answer is always Ok.
host::MsgAnswer UnoHost::MsgBox(const std::string& prompt, host::MsgButtons buttons, const std::string& title) {
  const std::string caption = title.empty() ? std::string(host::kAppTitle) : title;
  record_.Append("msgbox[" + caption + "]: " + prompt);
  const bool yesNo = buttons == host::MsgButtons::YesNo;
  try {
    const Reference<awt::XMessageBox> box = Toolkit()->createMessageBox(
        DialogParent(), yesNo ? awt::MessageBoxType_QUERYBOX : awt::MessageBoxType_MESSAGEBOX,
        yesNo ? awt::MessageBoxButtons::BUTTONS_YES_NO : awt::MessageBoxButtons::BUTTONS_OK, Ou(caption),
        Ou(prompt));
    const sal_Int16 answer = box->execute();
    if (!yesNo) return host::MsgAnswer::Ok;
    // A box closed without an answer counts as No, the safe answer.
    return answer == awt::MessageBoxResults::YES ? host::MsgAnswer::Yes : host::MsgAnswer::No;
  } catch (const uno::Exception& e) {
    Fail("无法显示消息框", e);
  }
}

// Shared by the open and save requests. The filters come from the filter text, and the first one
// is selected at the start. Cancel, or OK with no file chosen, returns the kCancelled text. A
// chosen URL that has no local system path throws.
std::string UnoHost::FileDialog(bool save, const std::string& initialName, const std::string& fileFilter,
                                const std::string& title) {
  const std::vector<FileFilter> filters = ParseFileFilter(fileFilter);
  try {
    const Reference<dialogs::XFilePicker3> picker = dialogs::FilePicker::createWithMode(
        context_, save ? dialogs::TemplateDescription::FILESAVE_SIMPLE : dialogs::TemplateDescription::FILEOPEN_SIMPLE);
    picker->setTitle(Ou(title));
    for (const FileFilter& filter : filters) picker->appendFilter(Ou(filter.title), Ou(filter.pattern));
    picker->setCurrentFilter(Ou(filters.front().title));
    if (save) {
      // The initial name's folder is shown only when it is absolute and exists: "/home/u/r.ods"
      // opens in "/home/u", while a relative or missing folder leaves the picker's own choice.
      if (const std::string folder = FolderOf(initialName); !folder.empty() && folder.front() == '/' && IsFolder(folder))
        picker->setDisplayDirectory(FileUrlOf(folder));
      picker->setDefaultName(Ou(DefaultSaveName(initialName)));
    }
    if (picker->execute() != dialogs::ExecutableDialogResults::OK) return std::string(host::kCancelled);
    const uno::Sequence<OUString> files = picker->getSelectedFiles();
    if (files.getLength() == 0) return std::string(host::kCancelled);
    std::string path = SystemPathOf(files[0]);
    if (path.empty()) throw Failure("只能选择本机上的文件: " + Utf8(files[0]));
    if (save) {
      // The chosen file type decides the extension, as the spreadsheet
      // program's save dialog does; the command then writes that type.
      for (const FileFilter& filter : filters)
        if (Ou(filter.title) == picker->getCurrentFilter()) path = WithChosenExtension(path, filters, filter);
    }
    return path;
  } catch (const uno::Exception& e) {
    Fail(save ? "无法显示保存对话框" : "无法显示打开对话框", e);
  }
}

std::string UnoHost::GetOpenFilename(const std::string& fileFilter, const std::string& title) {
  record_.Append("open: " + title);
  return FileDialog(false, {}, fileFilter, title);
}

std::string UnoHost::GetSaveAsFilename(const std::string& initialName, const std::string& fileFilter,
                                       const std::string& title) {
  record_.Append("save: " + initialName + " | " + title);
  return FileDialog(true, initialName, fileFilter, title);
}

// Records the request, then hands it to PickFromList with the same parent window that message
// boxes use.
int32_t UnoHost::SelectFromList(const std::string& title, const std::string& prompt,
                                const std::vector<std::string>& entries, int32_t preselected) {
  record_.Append("list: " + title);
  try {
    return PickFromList(context_, DialogParent(), title, prompt, entries, preselected);
  } catch (const uno::Exception& e) {
    Fail("无法显示列表对话框", e);
  }
}

// The document of the click, told apart from the others by its object while
// it is open; a document the office has closed may lend its address to a
// new one, which then finds the remembered choice of the old one offered.
std::string UnoHost::WorkbookIdentity() {
  const Reference<uno::XInterface> document(Document(), uno::UNO_QUERY);
  // Queried as XInterface first, because UNO gives each object one XInterface address; the same
  // open document therefore always yields the same decimal number.
  return std::to_string(reinterpret_cast<std::uintptr_t>(document.get()));
}

void UnoHost::ActivateMicrosoftApp(int32_t index) {
  record_.Append("activate: " + std::to_string(index));
  // Only index 0, the calculator, is supported; any other index throws. A missing calculator is
  // reported in a message box, and the call then returns normally.
  if (index != 0) throw Failure("无法启动编号为 " + std::to_string(index) + " 的应用程序");
  const std::optional<std::string> calculator = FindInstalledCalculator();
  if (!calculator) {
    MsgBox(NoCalculatorText(), host::MsgButtons::Ok, {});
    return;
  }
  // Started directly, without a shell, and left to run on its own.
  oslProcess process = nullptr;
  const oslProcessError error =
      osl_executeProcess(FileUrlOf(*calculator).pData, nullptr, 0, osl_Process_DETACHED, nullptr, nullptr, nullptr, 0,
                         &process);
  if (error != osl_Process_E_None) throw Failure("无法启动计算器 " + *calculator);
  // The handle is freed at once, because nothing waits for the detached process.
  osl_freeProcessHandle(process);
}

// The window is made once and kept by the host, so its text survives between clicks. Show receives
// the click's frame as the owner that keeps it on top.
void UnoHost::ShowTextWindow() {
  record_.Append("textwindow");
  try {
    if (!textWindow_) textWindow_ = std::make_unique<TextWindow>(context_);
    textWindow_->Show(frame_);
  } catch (const uno::Exception& e) {
    Fail("无法打开记事本窗口", e);
  }
}

// Beside the document; in the home folder for a document the user has not
// saved yet, which includes the launcher's private copy.
std::string UnoHost::RouteDrawingPath() {
  const std::string document = WorkbookPath();
  // A document in the launcher's temporary folder counts as unsaved. For example, "/data/plan.ods"
  // gives "/data/163.dxf".
  if (!document.empty() && !InLauncherFolder(document, TemporaryFolder())) return FolderOf(document) + "/163.dxf";
  return HomeFolder() + "/163.dxf";
}

// Empty for a document that has never been stored, and also when its location is not a local file,
// since SystemPathOf gives empty then.
std::string UnoHost::WorkbookPath() {
  const Reference<css::frame::XStorable> storable(Document(), uno::UNO_QUERY);
  try {
    if (storable.is() && storable->hasLocation()) return SystemPathOf(storable->getLocation());
  } catch (const uno::Exception& e) {
    Fail("无法取得文档的位置", e);
  }
  return {};
}

// Milliseconds since the steady clock's epoch, cut to 32 bits through an unsigned cast, so the
// value wraps like a 32-bit tick counter: 2^31 ms, about 24.8 days, reads as INT32_MIN.
int32_t UnoHost::TickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  return static_cast<int32_t>(static_cast<uint32_t>(milliseconds));
}

// Zero or negative returns at once. The thread blocks without any pass of the message loop.
void UnoHost::Sleep(int32_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void UnoHost::DoEvents() {
  // The time is stamped before the pass, so InputPending counts from here even when the pass
  // throws.
  lastMessagePass_ = std::chrono::steady_clock::now();
  try {
    // Marked deprecated in the API, yet it is the one call that runs a single
    // pass of the office's message loop.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Reference<awt::XReschedule>(Toolkit(), uno::UNO_QUERY_THROW)->reschedule();
#pragma GCC diagnostic pop
  } catch (const uno::Exception& e) {
    Fail("消息循环出错", e);
  }
}

// True once 100 ms have gone by since the last DoEvents, so a loop that calls DoEvents whenever
// this is true passes the message loop about every 100 ms. Before the first DoEvents the stamp is
// the clock's epoch, so the first call returns true.
bool UnoHost::InputPending() { return std::chrono::steady_clock::now() - lastMessagePass_ >= kMessagePassInterval; }

}  // namespace vialtrak::calc
