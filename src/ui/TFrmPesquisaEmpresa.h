#pragma once
// The entity search: the entity's bodies by name; the caller reads the chosen row.
#include <QAbstractTableModel>
#include <QDialog>

#include "core/Dataset.h"

class QTableView;
class QPushButton;

namespace kavi::db {
class Conexao;
}

namespace kavi::ui {

// cdsLocEmpresa in a grid: EMPRESA and NOME, coloured by record number.
class ModeloPesquisaEmpresa : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void define(kavi::Dataset ds);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    const kavi::Dataset& dados() const { return ds_; }

private:
    kavi::Dataset ds_;
};

class TFrmPesquisaEmpresa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPesquisaEmpresa(db::Conexao& conexao, QWidget* parent = nullptr);
    ~TFrmPesquisaEmpresa() override;

    // EMPRESA and NOME of the current row; empty when the list is empty.
    QString empresa() const;
    QString nome() const;

    QTableView* gridpesquisa() const { return grid_; }
    QPushButton* btnOk() const { return ok_; }
    QPushButton* btnCancela() const { return cancela_; }

    static const char* const SQL;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString campo(int coluna) const;

    db::Conexao& con_;
    ModeloPesquisaEmpresa* modelo_ = nullptr;
    QTableView* grid_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancela_ = nullptr;
};

}  // namespace kavi::ui
