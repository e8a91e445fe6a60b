#include "hosts/win32/win32_host.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hosts/shared/layout.h"
#include "hosts/shared/picture.h"
#include "hosts/shared/run_threaded.h"
#include "hosts/shared/screenshot.h"
#include "hosts/shared/threaded_host.h"
#include "hosts/shared/typematic.h"
#include "hosts/win32/saver_pointer.h"
#include "hosts/win32/win32_keys.h"
#include "hosts/win32/win32_speaker.h"
#include "hosts/win32/win32_window.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace zentrova::hosts {

namespace {

constexpr wchar_t kClassName[] = L"ZentrovaWindow";
constexpr wchar_t kTitle[] = L"Zentrova";
constexpr int kDefaultRefreshHz = 60;
// A sleeping display still looks around this often.
constexpr int64_t kLongestSleepMicros = 250'000;
// How long a refresh waits for the PC's batch up to it: a batch takes well under a millisecond.
constexpr int64_t kBatchWaitMicros = 4'000;
// How often the preview looks whether its parent is still there and how large it is.
constexpr int64_t kParentCheckMicros = 100'000;

std::string ScreenshotName() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[64];
  std::snprintf(name, sizeof name, "zentrova-%04u%02u%02u-%02u%02u%02u.png", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond);
  return name;
}

bool Held(int virtualKey) {
  return GetKeyState(virtualKey) < 0;
}

// What the window is for.
enum class Role {
  kWindow,     // the program in a window of its own
  kOwnSaver,   // the screensaver in a window of its own: a key, a click or the pointer ends it
  kFullSaver,  // the screensaver over the whole virtual screen, a picture on each monitor
  kPreview,    // the screensaver as a child of the preview window, until that goes
};

Role RoleOf(const RunOptions& options) {
  if (options.parentWindow) return Role::kPreview;
  if (!options.ScreensaverRole()) return Role::kWindow;
  return options.fullscreen ? Role::kFullSaver : Role::kOwnSaver;
}

// The Win32 window as the run's display: its refresh loop, which takes the PC's frames to the
// outputs, the messages to the keys and the window, the typematic's repeats and the tone to the
// speaker; and the end of the run. Owns the window, its outputs, the wake event and the timer.
class Win32Display : public Display {
 public:
  Win32Display(const RunOptions& options, ThreadedHost& host)
      : options_(options), host_(host), role_(RoleOf(options)) {}
  ~Win32Display() override;

  bool Open(std::string& error) override;
  void Run(const std::atomic<bool>& systemDone) override;
  void Close() override;
  uint64_t FramesPresented() const override { return frames_; }
  void Wake() override {
    if (wake_) SetEvent(wake_);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool KeyDown(UINT message, WPARAM wParam, LPARAM lParam);
  void KeyUp(WPARAM wParam, LPARAM lParam);
  void Character(WPARAM wParam);
  // The outputs for the window's client size now (the monitors for the full-screen saver).
  void Arrange();
  void Present();
  void Repaint();
  void ToggleFullscreen();
  void FollowParent();
  void EndRun();
  void WaitFor(int64_t micros);
  void PumpMessages();
  int64_t TypeRepeats();
  void TakeScreenshot();

  const RunOptions& options_;
  ThreadedHost& host_;
  const Role role_;
  HWND window_ = nullptr;
  HWND parent_ = nullptr;
  HDC dc_ = nullptr;  // the window's own (CS_OWNDC)
  HANDLE wake_ = nullptr;
  HANDLE timer_ = nullptr;     // high resolution where offered
  bool coarsePeriod_ = false;  // timeBeginPeriod(1) instead
  int64_t periodMicros_ = 1'000'000 / kDefaultRefreshHz;

  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<std::unique_ptr<pc::Frame>> spares_;  // a copy of the frame for each output but one
  std::unique_ptr<pc::Frame> incoming_ = std::make_unique<pc::Frame>();
  int clientWidth_ = 0;
  int clientHeight_ = 0;

  Typematic typematic_;
  bool expectText_ = false;  // the last key press is a printable key whose character follows
  uint8_t textScan_ = 0;
  int textKey_ = 0;
  PointerRest pointer_;
  Win32Speaker speaker_;

  bool fullscreen_ = false;
  WINDOWPLACEMENT placement_{};  // of the window before fullscreen
  LONG_PTR style_ = 0;
  RECT parentClient_{};
  int64_t nextParentCheck_ = 0;
  bool ending_ = false;
  bool cursorHidden_ = false;
  uint64_t frames_ = 0;
};

Win32Display::~Win32Display() {
  Close();
  if (wake_) CloseHandle(wake_);
  if (timer_) CloseHandle(timer_);
  if (coarsePeriod_) timeEndPeriod(1);
}

bool Win32Display::Open(std::string& error) {
  // The window's pixels are the screen's: the system must not scale them again for its DPI
  // setting, which would blur the picture and undo our mapping.
  SetProcessDPIAware();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &Win32Display::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    error = "cannot register the window class";
    return false;
  }

  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD exStyle = 0;
  RECT place{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  HWND parent = nullptr;
  switch (role_) {
    case Role::kPreview: {
      parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(*options_.parentWindow));
      if (!IsWindow(parent)) {
        error = "--parent-window " + std::to_string(*options_.parentWindow) + ": no such window";
        return false;
      }
      GetClientRect(parent, &parentClient_);
      style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
      place = {0, 0, parentClient_.right, parentClient_.bottom};
      break;
    }
    case Role::kFullSaver:
      style = WS_POPUP | WS_VISIBLE;
      exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
      place = VirtualScreen();
      break;
    case Role::kWindow:
    case Role::kOwnSaver: {
      RECT work{0, 0, 640, 480};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      const int multiple = DefaultWindowMultiple(work.right - work.left, work.bottom - work.top);
      RECT frame{0, 0, 640 * multiple, 480 * multiple};
      AdjustWindowRectEx(&frame, style, FALSE, exStyle);
      place = {CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top};
      break;
    }
  }
  parent_ = parent;
  const bool positioned = place.left != CW_USEDEFAULT;
  window_ = CreateWindowExW(exStyle, kClassName, kTitle, style, place.left, place.top,
                            positioned ? place.right - place.left : place.right,
                            positioned ? place.bottom - place.top : place.bottom, parent, nullptr,
                            instance, this);
  if (!window_) {
    error = "cannot open a window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  dc_ = GetDC(window_);
  if (const int hertz = GetDeviceCaps(dc_, VREFRESH); hertz >= 30)
    periodMicros_ = 1'000'000 / hertz;
  host_.SetRefreshPeriod(periodMicros_);

  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                  TIMER_ALL_ACCESS);
  if (!timer_) coarsePeriod_ = timeBeginPeriod(1) == TIMERR_NOERROR;

  if (role_ == Role::kFullSaver) {
    ShowCursor(FALSE);
    cursorHidden_ = true;
  }
  if (role_ == Role::kWindow || role_ == Role::kOwnSaver) {
    ShowWindow(window_, SW_SHOWNORMAL);
    if (options_.fullscreen) ToggleFullscreen();
  }
  if (role_ != Role::kPreview) SetForegroundWindow(window_);
  Arrange();
  UpdateWindow(window_);
  return true;
}

void Win32Display::Close() {
  speaker_.Follow(0);
  if (cursorHidden_) ShowCursor(TRUE);
  cursorHidden_ = false;
  outputs_.clear();
  if (window_ && IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  window_ = nullptr;
}

LRESULT CALLBACK Win32Display::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<Win32Display*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;  // before CreateWindowExW returns: its messages come first
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Nothing once Close has let the window go.
  auto* self = reinterpret_cast<Win32Display*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32Display::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool saverEnds = role_ == Role::kOwnSaver || role_ == Role::kFullSaver;
  switch (message) {
    case WM_CLOSE:
      // The close box, Alt+F4: the system ends as with Esc.
      EndRun();
      return 0;
    case WM_DESTROY:
      // A preview's parent went and took its children along.
      EndRun();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the outputs cover their part; WM_PAINT paints the rest
    case WM_PAINT:
      Repaint();
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED && dc_) {
        Arrange();
        Present();
      }
      return 0;
    case WM_DISPLAYCHANGE:
      if (role_ == Role::kFullSaver) {
        const RECT screen = VirtualScreen();
        SetWindowPos(window_, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_NOACTIVATE);
        Arrange();
      }
      return 0;
    case WM_SETCURSOR:
      if (role_ == Role::kFullSaver && LOWORD(lParam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      // A running saver is not started again; the menu's keys are the PC's.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE && role_ != Role::kWindow) return 0;
      if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (role_ == Role::kPreview) break;
      if (saverEnds) {
        EndRun();
        return 0;
      }
      if (KeyDown(message, wParam, lParam)) return 0;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (role_ == Role::kPreview) break;
      KeyUp(wParam, lParam);
      return 0;  // Alt and F10 alone would open the window menu, which stops the loop
    case WM_CHAR:
      Character(wParam);
      return 0;
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
      return 0;
    case WM_ACTIVATEAPP:
      // Another program taking the screen ends the full-screen saver, as the system's own do.
      if (role_ == Role::kFullSaver && !wParam) EndRun();
      break;
    case WM_KILLFOCUS:
      typematic_.ReleaseAll();
      expectText_ = false;
      return 0;
    case WM_MOUSEMOVE:
      if (saverEnds) {
        const DWORD at = GetMessagePos();
        if (pointer_.Moved(static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)))) {
          EndRun();
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL:
      if (saverEnds) EndRun();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

bool Win32Display::KeyDown(UINT message, WPARAM wParam, LPARAM lParam) {
  // Alt+F4 closes the window, as everywhere on Windows.
  if (wParam == VK_F4 && message == WM_SYSKEYDOWN) return false;
  // The desktop's repeats are not the PC's: the typematic repeats.
  if (lParam & (1 << 30)) return true;
  Win32Key key = Win32Key::FromMessage(static_cast<uint32_t>(lParam));
  key.shift = Held(VK_SHIFT);
  key.ctrl = Held(VK_CONTROL);
  key.alt = Held(VK_MENU) || (message == WM_SYSKEYDOWN && (lParam & (1 << 29)));
  key.altGr = Held(VK_RMENU) && Held(VK_LCONTROL);
  key.numLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  const Win32KeyDown down = MapWin32Key(key);
  expectText_ = false;
  switch (down.action) {
    case Win32KeyDown::Action::kNone:
    case Win32KeyDown::Action::kScreenshot:  // taken at its release: Windows sends only that
      break;
    case Win32KeyDown::Action::kPair:
      host_.PushKey(down.pair);
      typematic_.Press(key.id(), down.pair, host_.RealMicros());
      break;
    case Win32KeyDown::Action::kText:
      expectText_ = true;
      textScan_ = down.pair.scan;
      textKey_ = key.id();
      break;
    case Win32KeyDown::Action::kFullscreen:
      ToggleFullscreen();
      break;
  }
  return true;
}

void Win32Display::KeyUp(WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_SNAPSHOT) {
    TakeScreenshot();
    return;
  }
  typematic_.Release(Win32Key::FromMessage(static_cast<uint32_t>(lParam)).id());
}

void Win32Display::Character(WPARAM wParam) {
  if (!expectText_) return;  // the character of a Ctrl combination, or of a desktop repeat
  expectText_ = false;
  const uint8_t character = PcCharacterOf(static_cast<uint16_t>(wParam));
  if (character == 0) return;
  const pc::KeyPair pair{character, textScan_};
  host_.PushKey(pair);
  typematic_.Press(textKey_, pair, host_.RealMicros());
}

int64_t Win32Display::TypeRepeats() {
  const int delay = host_.TypematicDelayMs();
  const int rate = host_.TypematicRate();
  for (int n = typematic_.Due(host_.RealMicros(), delay, rate); n > 0; --n) {
    host_.PushKey(typematic_.pair());
  }
  return typematic_.NextDue(delay, rate);
}

void Win32Display::Arrange() {
  RECT client{};
  GetClientRect(window_, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  if (width == clientWidth_ && height == clientHeight_ && !outputs_.empty()) return;
  clientWidth_ = width;
  clientHeight_ = height;
  std::vector<Rect> places;
  if (role_ == Role::kFullSaver) {
    places = MonitorPlaces();
  } else {
    places.push_back({0, 0, width, height});
  }
  // The latest frame goes on to the new outputs: the picture stays while the PC stands still.
  const pc::Frame* latest = nullptr;
  std::unique_ptr<pc::Frame> kept;
  if (!outputs_.empty() && (latest = outputs_.front()->painter().Latest())) {
    kept = std::make_unique<pc::Frame>(*latest);
  }
  outputs_.clear();
  for (const Rect& place : places) {
    outputs_.push_back(std::make_unique<Output>(place, options_.integerScale));
    if (kept) {
      auto copy = std::make_unique<pc::Frame>(*kept);
      outputs_.back()->painter().Take(copy, host_.RealMicros());
    }
  }
  spares_.resize(outputs_.size() > 0 ? outputs_.size() - 1 : 0);
  for (auto& spare : spares_) {
    if (!spare) spare = std::make_unique<pc::Frame>();
  }
  // Black beside and between the outputs.
  InvalidateRect(window_, nullptr, FALSE);
}

void Win32Display::Present() {
  bool any = false;
  for (auto& output : outputs_) any |= output->Present(dc_);
  if (any) {
    GdiFlush();
    ++frames_;
  }
}

void Win32Display::Repaint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  // What lies outside every output is black; the outputs are sent whole.
  const HRGN rest = CreateRectRgn(0, 0, clientWidth_, clientHeight_);
  for (const auto& output : outputs_) {
    const Rect& p = output->place();
    const HRGN part = CreateRectRgn(p.x, p.y, p.x + p.w, p.y + p.h);
    CombineRgn(rest, rest, part, RGN_DIFF);
    DeleteObject(part);
    output->Repaint(dc);
  }
  FillRgn(dc, rest, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DeleteObject(rest);
  EndPaint(window_, &paint);
}

void Win32Display::ToggleFullscreen() {
  if (role_ != Role::kWindow && role_ != Role::kOwnSaver) return;
  if (!fullscreen_) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    placement_.length = sizeof placement_;
    if (!GetWindowPlacement(window_, &placement_) ||
        !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
      return;
    }
    style_ = GetWindowLongPtrW(window_, GWL_STYLE);
    SetWindowLongPtrW(window_, GWL_STYLE, style_ & ~WS_OVERLAPPEDWINDOW);
    const RECT& m = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    fullscreen_ = true;
  } else {
    SetWindowLongPtrW(window_, GWL_STYLE, style_);
    SetWindowPlacement(window_, &placement_);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    fullscreen_ = false;
  }
}

void Win32Display::FollowParent() {
  if (role_ != Role::kPreview || ending_) return;
  const int64_t now = host_.RealMicros();
  if (now < nextParentCheck_) return;
  nextParentCheck_ = now + kParentCheckMicros;
  if (!IsWindow(parent_)) {
    EndRun();
    return;
  }
  RECT client{};
  GetClientRect(parent_, &client);
  if (client.right != parentClient_.right || client.bottom != parentClient_.bottom) {
    parentClient_ = client;
    MoveWindow(window_, 0, 0, client.right, client.bottom, TRUE);
  }
}

void Win32Display::EndRun() {
  host_.RequestEnd();
  if (!ending_ && window_ && role_ != Role::kPreview) ShowWindow(window_, SW_HIDE);
  ending_ = true;
}

void Win32Display::TakeScreenshot() {
  if (outputs_.empty()) return;
  const pc::Frame* latest = outputs_.front()->painter().Latest();
  std::string error;
  if (latest && !WriteScreenshot(*latest, ScreenshotName(), error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
  }
}

void Win32Display::WaitFor(int64_t micros) {
  HANDLE handles[2] = {wake_, timer_};
  DWORD count = 1;
  DWORD timeoutMs = 0;
  if (micros > 0 && timer_) {
    LARGE_INTEGER due;
    due.QuadPart = -micros * 10;  // relative, in 100 ns
    if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      count = 2;
      timeoutMs = INFINITE;
    }
  }
  if (count == 1 && micros > 0) timeoutMs = static_cast<DWORD>((micros + 999) / 1000);
  MsgWaitForMultipleObjectsEx(count, handles, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (count == 2) CancelWaitableTimer(timer_);
}

void Win32Display::PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      EndRun();
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32Display::Run(const std::atomic<bool>& systemDone) {
  RefreshGrid refreshes(host_.RealMicros());
  while (!systemDone.load()) {
    FollowParent();
    const int64_t now = host_.RealMicros();
    // The PC has woken for the refresh on its own; its batch is done a little after.
    const bool due = refreshes.Due(now);
    if (due || host_.AnswerWaiting()) {
      if (due) host_.RunTo(refreshes.next(), kBatchWaitMicros);
      if (host_.TakeFrame(incoming_)) {
        // Each output but the last gets a copy; the last takes the frame itself.
        for (size_t i = 0; i + 1 < outputs_.size(); ++i) {
          *spares_[i] = *incoming_;
          outputs_[i]->painter().Take(spares_[i], now);
        }
        if (!outputs_.empty()) outputs_.back()->painter().Take(incoming_, now);
      } else {
        for (auto& output : outputs_) output->painter().Tick(now);
      }
      if (!IsIconic(window_)) Present();
      host_.RequestFrame();
      // Absolute deadlines keep the pace.
      refreshes.Presented(now, periodMicros_, due);
    }

    int64_t wakeAt = TypeRepeats();
    speaker_.Follow(host_.ToneHertz());
    if (role_ == Role::kPreview) wakeAt = std::min(wakeAt, nextParentCheck_);
    bool still = true;
    bool blinks = false;
    for (auto& output : outputs_) {
      still &= output->painter().Still();
      blinks |= output->painter().blinks();
    }
    if (blinks) wakeAt = std::min(wakeAt, NextBlinkChange(host_.RealMicros()));
    // While the PC stands still in a long wait nothing can change but the blink phase: no
    // refreshes then, the PC wakes the display when it goes on.
    const bool sleep = still && host_.MaySleep();
    if (!sleep) wakeAt = std::min(wakeAt, refreshes.LookAt());
    WaitFor(std::min(wakeAt - host_.RealMicros(), kLongestSleepMicros));
    PumpMessages();
    if (sleep) host_.Awake();
  }
  speaker_.Follow(0);
}

}  // namespace

int RunWin32(const RunOptions& options, RunStats& stats, const SystemEntry& system) {
  // zentrova.exe started from Explorer gets a console of its own, which would only stand beside
  // the window: it goes. Started from a console, the program shares it and keeps its lines.
  DWORD processes[2];
  const bool ownConsole = GetConsoleProcessList(processes, 2) == 1;
  if (ownConsole) FreeConsole();
  // Without a console (zentrova.scr started by the system, or the console let go) the console's
  // lines go nowhere rather than failing the run.
  if (ownConsole || !GetStdHandle(STD_OUTPUT_HANDLE)) std::freopen("NUL", "wb", stdout);
  if (ownConsole || !GetStdHandle(STD_ERROR_HANDLE)) std::freopen("NUL", "wb", stderr);
  return RunThreaded(options, stats, system, [&options](ThreadedHost& host) {
    return std::make_unique<Win32Display>(options, host);
  });
}

}  // namespace zentrova::hosts
