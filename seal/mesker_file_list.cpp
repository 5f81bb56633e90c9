// The form's file list: one line per job file with its status, drawn by the view (name column,
// status column, failures in white on red; selection and focus are never shown).
#include "framework/geometry.h"
#include "framework/string_table.h"
#include "platform/win32/control_messages.h"
#include "platform/win32/system_services.h"
#include "seal/mesker_view.h"

namespace {

constexpr UINT kItemHeight = 16;
constexpr int kScrollStep = 5;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr UINT kCellFormat = DT_SINGLELINE | DT_VCENTER;
// A name too long for its column ends with an ellipsis a little before the state column; an '&'
// in it is shown as it is.
constexpr UINT kNameFormat = kCellFormat | DT_END_ELLIPSIS | DT_NOPREFIX;
constexpr int kColumnGap = 4;

}  // namespace

// Only name and extension are listed, so files of the same name in different folders look alike;
// lines are told apart by index.
CString seal::ListTextOf(const CString& path)
{
    const win32::PathParts parts = win32::SplitPath(path);
    return parts.fname + parts.ext;
}

// Replaces the line at the index with a fresh one that carries the new status. List lines and
// m_arrPaths share their indexes, and an index outside the job is ignored.
void CMeskerView::SetItemStatus(int index, int status)
{
    const CMeskerDoc* doc = GetDocument();
    if (!doc || index < 0 || size_t(index) >= doc->m_arrPaths.size()) return;
    const CString text = seal::ListTextOf(doc->GetPath(UINT(index)));
    CWnd* list = FileList();
    // Deleting comes first: an insertion would push the old line to index + 1. The status is set
    // last because the old line's data goes with it.
    list->SendMessage(LB_DELETESTRING, WPARAM(index));
    list->SendMessage(LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text.c_str()));
    // Codes 0 to 3 are stored as they are; ITEM_FAILED and unknown codes become -1, which
    // OnDrawItem shows as a failure.
    const bool known = status >= int(ITEM_BLANK) && status <= int(ITEM_SUCCESS);
    list->SendMessage(LB_SETITEMDATA, WPARAM(index), known ? LPARAM(status) : LPARAM(-1));
    list->SendMessage(LB_SETTOPINDEX, WPARAM((index / kScrollStep) * kScrollStep));
}

void CMeskerView::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemHeight = kItemHeight;
}

void CMeskerView::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (int(lpDrawItemStruct->itemID) < 0) return;  // an empty list with the focus
    CDC* dc = lpDrawItemStruct->hDC;
    CRect r(lpDrawItemStruct->rcItem);
    r.InflateRect(-5, -1);
    const int d = 2 * r.Width() / 3;
    const CRect nameColumn(r.left, r.top, r.left + d - kColumnGap, r.bottom);
    const CRect statusColumn(r.left + d, r.top, r.left + 2 * d, r.bottom);
    CRect name, status;
    name.IntersectRect(&nameColumn, &r);
    status.IntersectRect(&statusColumn, &r);

    CWnd* list = FileList();
    const WPARAM item = lpDrawItemStruct->itemID;
    const LRESULT length = list->SendMessage(LB_GETTEXTLEN, item);
    CString text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) list->SendMessage(LB_GETTEXT, item, reinterpret_cast<LPARAM>(text.data()));
    const DWORD value = DWORD(list->SendMessage(LB_GETITEMDATA, item));

    CString word;
    switch (value) {
    case ITEM_BLANK:
        break;
    case ITEM_PROCESSING:
        word = AfxLoadString(IDS_ITEM_PROCESSING);
        break;
    case ITEM_ABORTED:
        word = AfxLoadString(IDS_ITEM_ABORTED);
        break;
    case ITEM_SUCCESS:
        word = AfxLoadString(IDS_ITEM_SUCCESS);
        break;
    default:  // a failure, or a value the list could not give back
        dc->FillSolidRect(&r, kRed);
        dc->SetTextColor(kWhite);
        word = AfxLoadString(IDS_ITEM_FAILED);
        break;
    }
    dc->DrawText(text, &name, kNameFormat);
    dc->DrawText(word, &status, kCellFormat);
    dc->SetBkColor(kWhite);
    dc->SetTextColor(kBlack);
}
