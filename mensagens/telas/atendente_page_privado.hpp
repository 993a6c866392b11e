#pragma once
// What the attendant page's files share: the page's state and its tabs'
// builders.
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi::atendente_page_detalhe {

struct Pagina {
  std::shared_ptr<bool> viva = std::make_shared<bool>(true);
  std::vector<ValorJson> propostos;
  std::uint64_t leitura = 0; // only the latest read of the proposals is kept
  std::uint64_t ouvinteDoAtendente = 0;
  std::uint64_t ouvinteDasMensagens = 0;
  // What each tab was last built from, so a notice that changes nothing
  // keeps focus and scroll where they are.
  std::string feitoAgentes = "\x01", feitoCaixas = "\x01", feitoAprendizados = "\x01";

  GtkWidget* raiz = nullptr;
  GtkWidget* abas = nullptr;
  GtkWidget* agentes = nullptr;
  GtkWidget* caixas = nullptr;
  GtkWidget* aprendizados = nullptr;
  GtkWidget* selo = nullptr; // the learnings tab's count
};

// Ids and names are texts; anything else is kept in its JSON form.
inline std::string comoTexto(const nlohmann::ordered_json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

inline const nlohmann::ordered_json& campo(const nlohmann::ordered_json& o, const char* chave) {
  static const nlohmann::ordered_json nada;
  if (!o.is_object()) return nada;
  auto it = o.find(chave);
  return it == o.end() ? nada : *it;
}

inline void pendurar(GtkWidget* coluna, GtkWidget* w) { gtk_box_pack_start(GTK_BOX(coluna), w, FALSE, FALSE, 0); }

// A wrapped, left-aligned label.
GtkWidget* rotulo(const std::string& texto, const char* css = nullptr);
// A title over a muted line, with an icon before and, when `sinal`, an
// icon after.
GtkWidget* linhaDeCartao(const std::string& icone, const std::string& titulo, const std::string& subtitulo,
                         const char* sinal, const char* corDoIcone = nullptr);

// The learnings tab's count, following `propostos`.
void atualizarSelo(Pagina& p);

// The learnings tab (atendente_page_aprendizados.cpp).
void montarAprendizados(Pagina& p);
base::Tarefa<void> lerPropostos(Pagina* p, std::shared_ptr<bool> viva);

} // namespace zerezi::atendente_page_detalhe
