// How a reachable window shows itself in the runtime folder: a socket it listens on,
// win-<id>.sock, and next to it a file holding its caption, win-<id>.caption. The caption file is
// written only once the socket listens and removed first, so a finder that sees the caption of a
// window whose socket refuses connections has found what a dead process left behind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

constexpr size_t kMaxCaptionBytes = 4096;

struct WindowFiles {
    std::string socketPath;
    std::string captionPath;
};

// Names for a new window in `dir`, with an id of 64 random bits.
std::optional<WindowFiles> NewWindowFiles(const std::string& dir, std::string* error = nullptr);

// Replaces the caption in one step (a finder sees the old caption or the new one, never a part).
bool WriteCaptionFile(const WindowFiles& files, const std::string& caption, std::string* error = nullptr);
// Nullopt when missing, unreadable or longer than kMaxCaptionBytes.
std::optional<std::string> ReadCaptionFile(const std::string& path);

// Every window that has a caption file in `dir`, in name order.
std::vector<WindowFiles> ListPublishedWindows(const std::string& dir);
void RemoveCaptionFile(const WindowFiles& files);
void RemoveWindowFiles(const WindowFiles& files);

}  // namespace win32
