// The job form view: form 101 in the job window. It shows the job's counts, its name box, the
// failure summary, the progress of the file being sealed and the list of the job's files with
// their states; Open builds a job from chosen files, Encode runs it, Abort stops it, Exit closes
// the tool. It keeps no job state of its own: everything it shows lives in the document, and it
// receives the runner's per-file reports as the job's status sink.
#pragma once

#include "framework/file_dialog.h"
#include "framework/form_view.h"
#include "framework/geometry.h"
#include "seal/item_status.h"
#include "seal/mesker_doc.h"
#include "seal/resource.h"

class CListBox;

class CMeskerView : public CFormView, public IItemStatusSink {
    DECLARE_DYNCREATE(CMeskerView)
    DECLARE_MESSAGE_MAP()
protected:
    CMeskerView();

public:
    enum { IDD = IDD_MESKER_FORM };

    CMeskerDoc* GetDocument() const { return static_cast<CMeskerDoc*>(m_pDocument); }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    // kRefreshHint refreshes the buttons and the boxes from the document; other hints change nothing.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;

    // Shows file `index` of the job in list line `index` with the status (0-3, any other value
    // as a failure), and scrolls the list in steps of five to keep it in view.
    void SetItemStatus(int index, int status) override;

    // Enables the buttons from the document's flags, moves the progress bar, and brings the list
    // back to its first item after a complete run.
    void UpdateControls();
    // Sets the document's seal state for one file: probed, and verified when it carries a seal
    // (unless forced resealing is on).
    BOOL ProbeAndVerify(const CString& path);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnOpen();
    void OnEncode();
    void OnAbort();
    void OnCloseJob();
    void OnExit();
    void OnFileName() {}
    void OnChangeTotalSize() {}
    void OnCustomDrawProgress(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void OnMouseMove(UINT nFlags, CPoint point);

private:
    // The chosen files of a confirmed Open become the job, in the dialog's order.
    void BuildJobFromChosen(const CFileDialog& dialog);
    CWnd* FileList() const { return GetDlgItem(IDC_FILE_LIST); }
};

namespace seal {
// A list line's text: the file's name and extension, without its folder.
CString ListTextOf(const CString& path);
}  // namespace seal
