#pragma once
// The about window.

#include <QDialog>

namespace cq {

class TfmInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TfmInfo(QWidget *parent = nullptr);

    static QString VersionText(); // "Cadenza: Quillon v 1.0.8a [build 29.12.07]"
    static QString AboutText();
};

} // namespace cq
