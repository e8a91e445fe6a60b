// The screensaver dialog's preview, as a test sees it: a window whose client area is 152x112,
// titled "Zentrova preview", that starts `SAVER /p HWND [ARGS...]` into itself. Prints the
// window's handle; then, once the saver's child window shows, "child X Y W H" (its place in the
// client area) and whether it is another process's; then grows its client area to 200x150 and
// prints the child's place again. Closing the window takes the preview with it. Its exit status
// is the saver's (3 when the saver could not be started, 4 when no child came).
// Wine draws nothing that one process paints into another's window, so the child's place is
// what can be checked there; Windows shows the picture in it.
// Usage: preview_host SAVER [ARGS...]

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 152;
constexpr int kHeight = 112;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// One argument of a command line as the C runtime reads it back.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  for (const wchar_t c : arg) {
    if (c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

struct Found {
  HWND child = nullptr;
  DWORD process = 0;
};

BOOL CALLBACK FindChild(HWND window, LPARAM data) {
  auto& found = *reinterpret_cast<Found*>(data);
  if (!IsWindowVisible(window)) return TRUE;
  found.child = window;
  GetWindowThreadProcessId(window, &found.process);
  return FALSE;
}

// Pumps messages for `ms` milliseconds; false once the window has been closed.
bool Pump(DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  MSG message;
  for (;;) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return false;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const DWORD now = GetTickCount();
    if (static_cast<int>(until - now) <= 0) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, until - now, QS_ALLINPUT);
  }
}

void PrintChild(HWND window, const Found& found) {
  RECT place{};
  GetWindowRect(found.child, &place);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  std::printf("child %ld %ld %ld %ld %s\n", place.left, place.top, place.right - place.left,
              place.bottom - place.top,
              found.process != GetCurrentProcessId() ? "another process" : "this process");
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: preview_host SAVER [ARGS...]\n");
    return 2;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = L"ZentrovaPreviewHost";
  RegisterClassW(&windowClass);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  RECT frame{0, 0, kWidth, kHeight};
  AdjustWindowRect(&frame, style, FALSE);
  const HWND window = CreateWindowW(windowClass.lpszClassName, L"Zentrova preview", style, 100, 100,
                                    frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                    nullptr, instance, nullptr);
  if (!window) return 3;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  const unsigned long long handle = reinterpret_cast<uintptr_t>(window);
  std::wstring command = Quoted(argv[1]) + L" /p " + std::to_wstring(handle);
  for (int i = 2; i < argc; ++i) command += L" " + Quoted(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "preview_host: cannot start the saver (error %lu)\n", GetLastError());
    return 3;
  }
  CloseHandle(process.hThread);
  std::printf("%llu\n", handle);
  std::fflush(stdout);

  // The saver's child, within ten seconds.
  Found found;
  bool open = true;
  for (int i = 0; i < 200 && open && !found.child; ++i) {
    open = Pump(50);
    EnumChildWindows(window, FindChild, reinterpret_cast<LPARAM>(&found));
  }
  if (!found.child) {
    TerminateProcess(process.hProcess, 4);
    return 4;
  }
  PrintChild(window, found);
  // Re-fitted when the preview changes size.
  RECT grown{0, 0, 200, 150};
  AdjustWindowRect(&grown, style, FALSE);
  SetWindowPos(window, nullptr, 0, 0, grown.right - grown.left, grown.bottom - grown.top,
               SWP_NOMOVE | SWP_NOZORDER);
  if (open) open = Pump(1000);
  PrintChild(window, found);
  // Ends when the window is closed; the saver ending by itself first is a failure the caller
  // sees in the output.
  while (open) {
    const DWORD woke =
        MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) {
      std::printf("the saver ended by itself\n");
      std::fflush(stdout);
      break;
    }
    open = Pump(0);
  }
  // The saver ends when its parent goes: give it a few seconds to say so.
  WaitForSingleObject(process.hProcess, 5000);
  DWORD status = 3;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
