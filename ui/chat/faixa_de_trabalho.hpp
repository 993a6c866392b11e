#pragma once
// The work strip: the conversation's context, the stage of its task, its
// connectors and where its code runs, with the taps of the place chips.
#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct DadosDaFaixa;

class FaixaDeTrabalho {
public:
  // Owned by its widget ("faixa-de-trabalho").
  static FaixaDeTrabalho* criar();
  GtkWidget* widget() const { return raiz_; }
  // Draws `dados`; `aoTocarLugar` and `aoEscolherProjeto` answer the chips
  // the data asks for.
  void mostrar(const DadosDaFaixa& dados, std::function<void()> aoTocarLugar, std::function<void()> aoEscolherProjeto);
  void ocultar();

private:
  FaixaDeTrabalho();
  GtkWidget* raiz_ = nullptr;
  GtkWidget* contexto_ = nullptr;
  GtkWidget* etapa_ = nullptr;
  GtkWidget* emCurso_ = nullptr;
  GtkWidget* mcp_ = nullptr;
  GtkWidget* lugar_ = nullptr;
  GtkWidget* escolher_ = nullptr;
  std::function<void()> aoTocarLugar_;
  std::function<void()> aoEscolherProjeto_;
};

} // namespace zerezi
