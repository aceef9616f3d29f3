#pragma once
// Qt models over the relationship grids and the lookup list. Read-only: the grids are
// changed by the editor's actions, never by typing into a cell.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "relationship/EditorRelacionamento.h"
#include "relationship/ListaCodigos.h"

namespace kavi::ui {

class ModeloRelacionamento : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeloRelacionamento(relationship::EditorRelacionamento& editor, int pagina, QObject* pai = nullptr);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& index, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The painting of a cell (BackgroundRole and FontRole give the unselected one).
    relationship::PinturaCelula pintura(const QModelIndex& index, bool selecionada) const;

    void inicioRecarga() { beginResetModel(); }
    void fimRecarga() { endResetModel(); }
    // The codes changed in place.
    void codigosMudaram();

private:
    relationship::EditorRelacionamento& editor_;
    int pagina_;
};

class ModeloLista : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloLista(relationship::ListaCodigos& lista, QObject* pai = nullptr);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& index, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    relationship::PinturaCelula pintura(const QModelIndex& index, bool selecionada) const;
    // Runs a change of the list's filter between the reset signals.
    template <class F>
    void refiltra(F&& f) {
        beginResetModel();
        f();
        endResetModel();
    }

private:
    relationship::ListaCodigos& lista_;
};

// Paints a cell with the colours of its model's rules, selected or not.
class DelegadoPintura : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& index) const override;
};

}  // namespace kavi::ui
