#pragma once
// "Редактор значения нового имени": the Renamer's row editor. Fields written
// with ">" / ">>" / "№" rebuild the rows' new names with the settings
// panel's options; the new-name field previews the name from the fields as
// typed, and OK enters a typed name after the name checks.

#include "ui/TfmValueEditorBase.h"

#include <functional>

namespace cq {

class TfmNewNameEditor : public TfmValueEditorBase
{
    Q_OBJECT
public:
    // options gives the settings panel's values at the moment of each write;
    // masks are the album, track and image templates for the Mask list.
    TfmNewNameEditor(std::function<NameEditOptions()> options, const QStringList &masks,
                     QWidget *parent = nullptr);

    bool IsAlbumRow() const { return m_albumRow; }

    QLineEdit *edNewName = nullptr;
    QComboBox *cbMask = nullptr;

protected:
    void LoadRow() override;
    void WriteField(EditField field) override;
    void WriteFieldToAlbum(EditField field) override;
    void AutoNumber() override;
    void ApplyOk() override;
    void TextButtonExtra(TextButton button) override;

private:
    void UpdatePreview();
    void OnNewNameEdited(const QString &text);

    std::function<NameEditOptions()> m_options;
    bool m_albumRow = false;
    bool m_loading = false;
};

} // namespace cq
