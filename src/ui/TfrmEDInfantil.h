/*
 * Declares the grid model over a parameters::ClassificacaoInfantil and the dialog that owns that
 * object, builds the model on it and toggles marks on click. The three static pictures are shared
 * with the mark delegate.
 */
#pragma once
// Day-care / pre-school marks of the early-childhood budget records.
#include <QAbstractTableModel>
#include <QDialog>
#include <QPixmap>

#include "core/Interacao.h"
#include "parameters/ClassificacaoInfantil.h"

class QTableView;
class QPushButton;

namespace kavi::ui {

// The grid's rows: the two mark columns, then TIPO, FICHA, PROGRAMA, PROJ/ATIV.
class ModeloEdInfantil : public QAbstractTableModel {
    Q_OBJECT
public:
    // The order fixes the column numbers: the two mark columns must stay first because the
    // delegate and the click handler test column > PreEscola. NColunas counts the columns before
    // it, six.
    enum ColunaGrade { Creche, PreEscola, Tipo, Ficha, Programa, ProjAtiv, NColunas };
    explicit ModeloEdInfantil(parameters::ClassificacaoInfantil& dados, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // Re-reads everything after the dataset changed under the model.
    void recarrega();
    // Tells views one row's cells changed, after a mark was toggled.
    void linhaMudou(int linha);
    parameters::ClassificacaoInfantil& dados() { return dados_; }

private:
    // Not owned: the dialog's classificacao_ member holds the data, and the model reads it on each
    // call.
    parameters::ClassificacaoInfantil& dados_;
};

// Toggles a record's marks on click and saves them with Confirmar or on leaving.
class TfrmEDInfantil : public QDialog {
    Q_OBJECT
public:
    TfrmEDInfantil(db::Conexao& conexao, Interacao& ui, errors::ConsultasAtualizacao consultas,
                   QWidget* parent = nullptr);

    QTableView* DBGrid1() const { return grade_; }
    QPushButton* BtnOk() const { return ok_; }
    QPushButton* BtnSair() const { return sair_; }
    ModeloEdInfantil* modelo() const { return modelo_; }
    const parameters::ClassificacaoInfantil& classificacao() const { return classificacao_; }

    // Pictures drawn once and cached, used by the mark delegate.
    static QPixmap figuraNaoClassificada();
    static QPixmap figuraDesmarcada();
    static QPixmap figuraMarcada();

public slots:
    void FormShow();
    void DBGrid1CellClick(const QModelIndex& index);
    void BtnOkClick();
    void BtnSairClick();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;  // Esc is "Sair (Esc)"

private:
    // Saves the marks and resets the grid; true only when the save succeeded.
    bool grava();

    Interacao& ui_;
    parameters::ClassificacaoInfantil classificacao_;
    ModeloEdInfantil* modelo_ = nullptr;
    QTableView* grade_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* sair_ = nullptr;
    bool mostrada_ = false;
    // True once the exit path has chosen to close.
    bool saindo_ = false;
};

}  // namespace kavi::ui
