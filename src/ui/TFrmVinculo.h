/*
 * Declares the dialog that owns a parameters::GruposVinculo and shows its items as a checkable
 * list. The load happens on the first show.
 */
#pragma once
// Choice of the linked-resource groups that the expense file counts as linked resources.
#include <QDialog>

#include "core/Interacao.h"
#include "parameters/GruposVinculo.h"

class QListWidget;
class QPushButton;

namespace kavi::ui {

class TFrmVinculo : public QDialog {
    Q_OBJECT
public:
    TFrmVinculo(db::Conexao& conexao, Interacao& ui, QWidget* parent = nullptr);

    // Accessors expose the widgets under their form names, e.g. for a caller driving the dialog.
    QListWidget* CheckVINCULO() const { return lista_; }
    QPushButton* btnOk() const { return ok_; }
    QPushButton* Button1() const { return apagar_; }

public slots:
    void FormShow();
    void btnOkClick();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostraItens();

    // Holds the items and marks; the list is only its view.
    parameters::GruposVinculo grupos_;
    QListWidget* lista_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* apagar_ = nullptr;
    // Set on the first show so FormShow runs once.
    bool mostrada_ = false;
};

}  // namespace kavi::ui
