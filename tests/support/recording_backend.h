// A window backend for tests without a screen: every window gets a peer that records what its
// window told it and paints into a recording painter, and whose minimised state a test sets.
// Handlers that paint (CPaintDC, DrawIcon, FillSolidRect, DrawText) are checked through it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/dc.h"
#include "framework/window.h"
#include "framework/window_backend.h"

namespace testing_support {

struct PaintCall {
    std::string what;  // "fill", "text", "icon"
    RECT rect{};       // fill and text: the rectangle; icon: left and top
    std::string text;
    COLORREF color = 0;  // fill: the colour; text: the text colour
    COLORREF back = 0;   // text: the background colour
    HICON icon = nullptr;
};

class RecordingPainter : public fw::Painter {
public:
    void FillRect(const RECT& rect, COLORREF color) override { calls.push_back({"fill", rect, {}, color}); }
    void DrawText(const std::string& text, const RECT& rect, UINT, const fw::TextStyle& style) override
    {
        calls.push_back({"text", rect, text, style.textColor, style.backColor});
    }
    void DrawIcon(int x, int y, HICON icon) override { calls.push_back({"icon", RECT{x, y, 0, 0}, {}, 0, 0, icon}); }
    std::vector<PaintCall> calls;
};

class RecordingPeer : public fw::WindowPeer {
public:
    explicit RecordingPeer(RecordingPainter* painter) : m_painter(painter) {}
    void Sync(fw::WindowChange change) override { changes.push_back(change); }
    fw::Painter* CurrentPainter() override { return m_painter; }
    std::vector<fw::WindowChange> changes;

private:
    RecordingPainter* m_painter;
};

class RecordingBackend : public fw::WindowBackend {
public:
    RecordingBackend() { m_previous = fw::SetWindowBackend(this); }
    ~RecordingBackend() override { fw::SetWindowBackend(m_previous); }

    std::unique_ptr<fw::WindowPeer> CreatePeer(CWnd& wnd) override
    {
        auto peer = std::make_unique<RecordingPeer>(&painter);
        peers[&wnd] = peer.get();
        return peer;
    }
    SIZE DialogBaseUnits(const std::string&, int) override { return fw::kHeadlessDialogBaseUnits; }
    void RunModalLoop(CWnd&) override {}
    void EndModalLoop(CWnd&) override {}
    void RunAppLoop(CWinApp&) override {}
    void MessagesPosted() override {}
    void QuitPosted() override {}
    bool StartTimer(CWnd&, UINT_PTR, UINT) override { return false; }
    void StopTimer(CWnd&, UINT_PTR) override {}

    // Paints the window as the screen would: WM_PAINT with this backend's painter.
    void Paint(CWnd& wnd) { fw::CallWindowProc(&wnd, WM_PAINT, 0, 0); }
    // The window system minimised (or restored) the window.
    void SetMinimized(CWnd& wnd, bool minimized) { fw::UserChanges::ShowStateChanged(wnd, minimized, false); }

    RecordingPainter painter;
    std::map<const CWnd*, RecordingPeer*> peers;

private:
    fw::WindowBackend* m_previous = nullptr;
};

}  // namespace testing_support
