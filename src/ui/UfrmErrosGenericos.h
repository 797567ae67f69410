#pragma once

#include "ModBase.h"
#include "data/ClientDataSet.h"

#include <memory>

class DataSource;
class QLabel;
namespace Ui {
class frmErrosGenericos;
}

// The error list: batch operations collect their error lines here, numbered
// 1, 2, 3 …, give the list a title and show it when it is not empty. The
// user scrolls the lines, exports them to a spreadsheet or prints them as
// the error report. Closing the window empties the list for the next run.
class TfrmErrosGenericos : public TfrmModBase
{
    Q_OBJECT

public:
    explicit TfrmErrosGenericos(QWidget *parent = nullptr);
    ~TfrmErrosGenericos() override;

    // Appends the text, trimmed and cut at 400 characters, with the next number.
    void IncluirErro(const QString &texto);
    // Removes every line; the next one gets the number 1.
    void LimparErros();
    void DefinirTitulo(const QString &texto);
    bool PossuiErros() const;
    int QuantidadeErros() const;
    // Shows the window modally when the list holds a line; otherwise nothing.
    void ExibirErros();

    // The status text for a count of lines.
    static QString TextoQuantidade(int quantidade);

    // Fields Numero and Mensagem.
    ClientDataSet cdsErros;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int resultado) override;

private:
    void ConfigurarGrade();
    void AtualizarNavegacao();
    void ExportarExcel();
    void ImprimirRelatorio();

    std::unique_ptr<Ui::frmErrosGenericos> ui;
    DataSource *dtsErros = nullptr;
    QLabel *lblQuantidade = nullptr;
    QString m_titulo;
    int m_ultimoNumero = 0;
};
