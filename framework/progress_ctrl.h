// The progress bar control: a range and a position within it (PBM_* messages); the window
// backend shows the position.
#pragma once

#include "framework/window.h"
#include "platform/win32/control_messages.h"

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetPos() const { return m_pos; }
    int GetLower() const { return m_low; }
    int GetUpper() const { return m_high; }
    BOOL IsSmooth() const { return (GetStyle() & PBS_SMOOTH) != 0; }

private:
    // The old position; a position outside the range is held at its nearer end.
    int SetPos(int pos);
    LRESULT SetRange(int low, int high);

    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
};
