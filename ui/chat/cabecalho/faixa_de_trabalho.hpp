#pragma once
// The work strip: the conversation's assistant context, where its code task
// runs, its connectors and the step of its task, each as a pill.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct DadosDaFaixa;

class FaixaDeTrabalho {
public:
  // Owned by its widget ("faixa-de-trabalho").
  static FaixaDeTrabalho* criar();
  GtkWidget* widget() const { return raiz_; }
  // Draws `dados`; `aoTocarLugar` answers the place pill and
  // `aoEscolherProjeto` the step pill when the data gives them a tap.
  // Redrawn only when what it shows changed.
  void mostrar(const DadosDaFaixa& dados, std::function<void()> aoTocarLugar, std::function<void()> aoEscolherProjeto);
  void ocultar();

private:
  FaixaDeTrabalho();
  void desenhar();
  void alocado(int largura);

  GtkWidget* raiz_ = nullptr;
  GtkWidget* conteudo_ = nullptr;
  std::function<void()> aoTocarLugar_;
  std::function<void()> aoEscolherProjeto_;
  struct Estado;
  Estado* e_ = nullptr;
};

} // namespace zerezi
