#pragma once
// The catalogue tab's display pieces: the model card with its action, the
// hub's numbers, tag marks, the recommended highlight, family headers and
// the filter pills. They keep no state; every action goes to the caller.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ia_local/baixador.hpp"
#include "ia_local/catalogo_de_modelos.hpp"
#include "ia_local/veredito.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

using Agora = std::chrono::system_clock::time_point;

struct CamposDaAcaoDoModelo {
  ModeloParaBaixar modelo;
  bool noPc = false;
  std::optional<Download> download; // the model's unfinished download
  // Given: the progress block follows the record there while it lives, so a
  // download's bytes need no rebuild.
  Baixador* baixador = nullptr;
  bool naoCabe = false;
  std::function<void()> aoBaixar, aoPausar, aoContinuar;
  bool grande = false;
};
GtkWidget* AcaoDoModelo(CamposDaAcaoDoModelo campos);

struct CamposDoCartaoDoModelo {
  ModeloParaBaixar modelo;
  std::optional<Veredito> veredito; // none before the computer is profiled
  std::string logo;
  std::optional<std::uint32_t> cor; // ARGB
  GtkWidget* acao = nullptr;
  bool novo = false;
  bool noPc = false;
  Agora agora;
};
GtkWidget* CartaoDoModelo(CamposDoCartaoDoModelo campos);

// Empty (and hidden) without downloads, likes or an update date.
GtkWidget* NumerosDoHf(const ModeloParaBaixar& modelo, Agora agora);
GtkWidget* MarcaDoModelo(const std::string& texto, std::uint32_t cor, const char* icone = nullptr);

struct CamposDoDestaque {
  ModeloParaBaixar modelo;
  std::optional<Veredito> veredito;
  std::string logo;
  std::optional<std::uint32_t> cor;
  GtkWidget* acao = nullptr;
  Agora agora;
};
GtkWidget* DestaqueRecomendado(CamposDoDestaque campos);

GtkWidget* CabecalhoDaFamilia(const std::string& familia, const std::string& org, const std::string& logo,
                              std::optional<std::uint32_t> cor, int quantidade);

GtkWidget* PilulaDeFiltro(const std::string& rotulo, bool selecionada, std::function<void()> aoTocar = {},
                          const char* icone = nullptr, bool comSeta = false);
// The options are (value, label); the one equal to `valor` carries a tick.
GtkWidget* PilulaComMenu(const std::string& rotulo, std::vector<std::pair<int, std::string>> opcoes, int valor,
                         std::function<void(int)> aoEscolher, bool ativa, const char* icone = nullptr);

// 226 px at text scale 1, scaled, within 226 … 226 × 2.2.
double alturaDoCartao(double escalaDoTexto);
// The person's text scale (1 at the toolkit's 96 dpi); `w` null: the default screen's.
double escalaDoTexto(GtkWidget* w);
struct EtiquetaDoModelo {
  const char* rotulo; // untranslated source text
  const char* icone;
  std::uint32_t cor; // ARGB
};
std::optional<EtiquetaDoModelo> etiquetaDoModelo(std::string_view tag);
// "dd/mm/yyyy"; "mm/dd/yyyy" in "en", "yyyy/mm/dd" in "ja".
std::string dataCurta(ModeloParaBaixar::Data data, std::string_view idioma);
std::string haQuanto(ModeloParaBaixar::Data data, Agora agora);

} // namespace zerezi
