#pragma once
// What the team page's and the team conversations' files share.
#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

namespace zerezi::equipe_page_privado {

// A field of a service object as text: a text as it is, another value
// written as JSON, "" when absent or null (ids may come as numbers).
inline std::string textoDe(const nlohmann::json& objeto, const char* chave) {
  if (!objeto.is_object()) return {};
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// The control's key for automation and its name for screen readers.
inline void nomear(GtkWidget* w, const std::string& chave, const std::string& acessivel) {
  gtk_widget_set_name(w, chave.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

// `filho` in a scroll view that scrolls only across `direcao` and is
// otherwise as large as its content.
inline GtkWidget* rolagemNatural(GtkWidget* filho, GtkOrientation direcao) {
  GtkWidget* r = gtk_scrolled_window_new(nullptr, nullptr);
  const bool deitada = direcao == GTK_ORIENTATION_HORIZONTAL;
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(r), deitada ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
                                 deitada ? GTK_POLICY_NEVER : GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(r), TRUE);
  gtk_container_add(GTK_CONTAINER(r), filho);
  return r;
}

} // namespace zerezi::equipe_page_privado

namespace zerezi {
struct ResumoEquipe;
}

// The team page's state and the steps its files call in one another.
namespace zerezi::equipe_page_detalhe {

using equipe_page_privado::nomear;
using equipe_page_privado::textoDe;
using nlohmann::json;

constexpr int kLarguraEstreita = 600;
constexpr int kAbaInicial = 2; // "Membros"

struct Aba {
  const char* chave;
  const char* rotulo;
  const char* icone;
};
constexpr std::array<Aba, 6> kAbas{{
    {"tarefas", "Tarefas", "object-select-symbolic"},
    {"memoria", "Memória", "dialog-information-symbolic"},
    {"membros", "Membros", "system-users-symbolic"},
    {"uso", "Uso", "x-office-spreadsheet-symbolic"},
    {"registro", "Registro", "document-open-recent-symbolic"},
    {"ajustes", "Ajustes", "emblem-system-symbolic"},
}};

struct Pagina {
  std::string equipeId;
  std::string convite;
  bool carregando = true;
  bool viva = true;
  bool estreita = false;
  std::string mostrada; // what is drawn: "carregando", "intro", or a team id

  GtkWidget* raiz = nullptr;
  GtkWidget* lugarDoCabecalho = nullptr;
  GtkWidget* lugarDosConvites = nullptr;
  GtkWidget* pilha = nullptr;
  std::vector<GtkWidget*> botoesDasAbas;
  bool mudandoDeAba = false;

  std::uint64_t ouvinteDoEstado = 0;
  std::uint64_t ouvinteDaCaixa = 0;
  guint desenhoPendente = 0;
};
using PaginaPtr = std::shared_ptr<Pagina>;
// A tab button's page and index, owned by its signal.
using AlvoDaAba = std::pair<std::weak_ptr<Pagina>, std::size_t>;

// Still there and on screen.
bool naTela(const Pagina& p);
// A left-aligned label with its own style rules.
GtkWidget* rotulo(const std::string& texto, const std::string& css, const char* nome = nullptr);
// "1 membro", "3 membros".
std::string contagemDeMembros(std::int64_t n);

// The flows the header's selector starts (equipe_page.cpp).
base::Tarefa<void> novaEquipe(PaginaPtr p);
base::Tarefa<void> entrarComLink(PaginaPtr p);

// The header and its team selector (equipe_page_cabecalho.cpp).
GtkWidget* cabecalhoDaEquipe(const PaginaPtr& p, const ResumoEquipe& e);
// Shows tab `i` and marks its button.
void mostrarAba(Pagina& p, std::size_t i);

} // namespace zerezi::equipe_page_detalhe
