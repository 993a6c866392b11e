#pragma once
// The body text of one assistant answer: revealed smoothly while it
// streams, cut into settled Markdown pieces that are drawn once, and one
// moving tail that alone is parsed and laid out again as text arrives.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/web_source.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasDaResposta {
  std::string texto; // the public text of the answer
  bool transmitindo = false;
  bool escuro = false;
  std::string conversaId;
  // "<message id>:resposta"; a new identity starts the view again.
  std::string identidade;
  std::vector<WebSource> fontes;
  bool compacto = false;
  bool linksComoEtiqueta = false;
  // Saves an edited prose block; none while streaming.
  std::function<base::Tarefa<bool>(std::string antes, std::string novo, int ocorrencia)> aoSalvarTextoEditavel;
  // Message actions of the text's context menu.
  std::function<void(const std::string& codigo)> aoAgir;
};

GtkWidget* RespostaTransmitida(const EntradasDaResposta& entradas);
void atualizarRespostaTransmitida(GtkWidget* vista, const EntradasDaResposta& entradas);
// The same with the text given apart (`entradas.texto` is not read), so a
// long answer is not copied once more per delta.
void atualizarRespostaTransmitida(GtkWidget* vista, const EntradasDaResposta& entradas, std::string_view texto);

// The platform's wish for no animations; read from GTK's setting, set here by tests.
void definirSemAnimacaoDaResposta(GtkWidget* vista, bool semAnimacao);
// Whether the reveal timer runs.
bool respostaRevelando(GtkWidget* vista);

} // namespace zerezi
