#pragma once
// How a website chat looks on the customer's site: its appearance block, the
// section of the editor that changes it, and the preview drawn in the app.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The ten defaults in their order with every stored entry laid over them
// (stored values win; unknown keys stay). `guardado` may be null or absent.
nlohmann::ordered_json aparenciaPadraoDoSite(const nlohmann::json* guardado);

// What the preview draws. `logoPng` is the picture's bytes, or null for none.
struct EntradasDaPrevia {
  nlohmann::ordered_json aparencia; // complete, from aparenciaPadraoDoSite
  std::string cor = "#4F46E5";
  std::string posicao = "direita";
  std::string nome;
  std::string saudacao;
  std::shared_ptr<const std::string> logoPng;
  std::optional<bool> celular;             // none: the preview's own chips choose
  std::optional<std::string> temaDaPrevia; // "claro" / "escuro"; none: the app's theme
  std::string idioma = "auto";             // window language, "auto" for the interface's
  std::optional<nlohmann::json> prechat;
  std::string subtitulo;
  int altura = 330;
  bool abertaNoInicio = false;
};

GtkWidget* PreviaDoChatSite(EntradasDaPrevia entradas);
// Draws new inputs; whether the window is open stays as the person left it.
void atualizarPreviaDoChatSite(GtkWidget* previa, EntradasDaPrevia entradas);

struct EntradasDaAparencia {
  nlohmann::ordered_json aparencia; // complete
  std::string cor;
  std::string posicao;
  std::string nome;
  std::string saudacao;
  std::shared_ptr<const std::string> logoPng;
  bool mostrarPrevia = false;
  // Each edit hands a changed copy; the section never changes what it got.
  std::function<void(nlohmann::ordered_json)> aoMudar;
  std::function<void(std::string)> aoMudarPosicao;
};

GtkWidget* AparenciaDoChatSite(EntradasDaAparencia entradas);
// New inputs for a section on screen (the editor's other fields changed);
// controls keep focus and what is being typed.
void atualizarAparenciaDoChatSite(GtkWidget* secao, EntradasDaAparencia entradas);

} // namespace zerezi
