#pragma once

#include <QDialog>

class ClientDataSet;
class QAction;

// Base of every window of the program: F5 opens the calculator from any
// control, buttons show the hand pointer, the window can print itself.
class TfrmModBase : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmModBase(QWidget *parent = nullptr);

    // Prints the window's current image on the default printer.
    void ImprimirJanela();
    // Starts the calculator and does not wait for it.
    static void AbrirCalculadora();
    // Re-reads the lookup sources of the dataset's lookup fields that are
    // fed by the database: an open source with tag 0 is closed and opened
    // again; one with another tag is only opened when closed.
    static void AtualizarLookups(ClientDataSet &dataSet);

    QAction *actCalculadora = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApontarBotoes();

    bool m_botoesApontados = false;
};
