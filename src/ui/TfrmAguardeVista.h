#pragma once
// The wait window shown while a long database operation runs.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace kavi::ui {

class TfrmAguardeVista : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAguardeVista(QWidget* parent = nullptr);
    ~TfrmAguardeVista() override;

    void setMaximo(int maximo);
    void setPosicao(int posicao);
    // A longer line in place of "Aguarde..." (what the work waits for), until hidden.
    void setTexto(const QString& texto);

    QLabel* lblCaption() const { return lblCaption_; }
    QProgressBar* progress() const { return progress_; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void restauraCursor();

    QLabel* figura_ = nullptr;
    QLabel* lblCaption_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool cursorTrocado_ = false;
};

}  // namespace kavi::ui
