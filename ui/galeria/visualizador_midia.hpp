#pragma once
// The media gallery: a full-window overlay that shows one medium at a time
// out of a list (image, PDF pages, audio, text, or a notice for the rest).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/galeria/midia.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace base {
class Ouvivel;
}

namespace zerezi::galeria {

struct MidiaVisualizavel {
  std::string id;
  std::string nome;
  std::string mime;
  // The item's local file, or nothing; the caller owns how it is obtained.
  std::function<base::Tarefa<std::optional<std::string>>()> arquivo;
  TipoDeMidia tipo() const { return tipoDaMidia(mime, nome); }
};

using ItensDaGaleria = std::function<std::vector<MidiaVisualizavel>()>;

// Puts the gallery's list over `lista` (a message list) for the media
// opened from inside it.
void definirEscopoGaleriaDeMidia(GtkWidget* lista, ItensDaGaleria itens);
// The nearest list above `ponto`, or null.
const ItensDaGaleria* escopoGaleriaDeMidia(GtkWidget* ponto);

// Opens `midia` among its scope's items, or alone when the scope has no such id.
base::Tarefa<void> abrirMidiaNaGaleria(GtkWidget* contexto, MidiaVisualizavel midia, std::function<bool()> aindaVale,
                                       base::Ouvivel* custodia = nullptr);
// Shows the viewer on the window's overlay; completes when it closes. An
// empty list completes at once.
base::Tarefa<void> abrirVisualizadorDeMidia(GtkWidget* contexto, std::vector<MidiaVisualizavel> itens, int indice,
                                            base::Ouvivel* custodia, std::function<bool()> aindaVale);

// The viewer screen itself ("visualizador-midia"); `aoFechar` runs once when
// it asks to close. `custodia`, when given, outlives the screen; its changes
// and the state's make the viewer test `aindaVale` and the account again.
GtkWidget* criarVisualizadorDeMidia(std::vector<MidiaVisualizavel> itens, int indice,
                                    std::function<bool()> aindaVale, base::Ouvivel* custodia,
                                    std::function<void()> aoFechar);

// Share and download come from the media sources; the gallery shows those
// actions only once they are installed.
struct AcoesDeArquivo {
  std::function<void(GtkWidget* tela, const std::string& caminho, const std::string& mime, const std::string& nome)>
      baixar;
  std::function<void(GtkWidget* tela, const std::string& caminho, const std::string& mime, const std::string& nome)>
      compartilhar;
  static AcoesDeArquivo& instalar();
};

} // namespace zerezi::galeria
