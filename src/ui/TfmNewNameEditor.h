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

    bool isAlbumRow() const { return albumRow_; }

    QLineEdit *edNewName = nullptr;
    QComboBox *cbMask = nullptr;

protected:
    void loadRow() override;
    void writeField(EditField field) override;
    void writeFieldToAlbum(EditField field) override;
    void autoNumber() override;
    void applyOk() override;
    void textButtonExtra(TextButton button) override;

private:
    void updatePreview();
    void onNewNameEdited(const QString &text);

    std::function<NameEditOptions()> options_;
    bool albumRow_ = false;
    bool loading_ = false;
};

} // namespace cq
