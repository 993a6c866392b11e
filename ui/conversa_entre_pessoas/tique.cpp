#include "ui/conversa_entre_pessoas/tique.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace tique_detalhe {

std::int64_t marca(const nlohmann::json& leituras, const std::string& pessoa, const char* chave) {
  if (!leituras.is_object()) return 0;
  auto p = leituras.find(pessoa);
  if (p == leituras.end() || !p->is_object()) return 0;
  auto v = p->find(chave);
  if (v == p->end() || !v->is_number()) return 0;
  if (v->is_number_float()) return std::int64_t(std::trunc(v->get<double>()));
  return v->get<std::int64_t>();
}

} // namespace tique_detalhe

const char* nomeDoTique(EstadoDoTique estado) {
  switch (estado) {
  case EstadoDoTique::enviando: return "enviando";
  case EstadoDoTique::falhou: return "falhou";
  case EstadoDoTique::enviado: return "enviado";
  case EstadoDoTique::entregue: return "entregue";
  case EstadoDoTique::lida: return "lida";
  }
  return "enviado";
}

EstadoDoTique tiqueDaMensagem(const nlohmann::json& leituras, std::int64_t ordem,
                              const std::vector<std::string>& outros) {
  using tique_detalhe::marca;
  if (outros.empty()) return EstadoDoTique::enviado;
  bool todosViram = true, todosReceberam = true;
  for (const auto& p : outros) {
    const bool viu = marca(leituras, p, "vista") >= ordem;
    todosViram = todosViram && viu;
    todosReceberam = todosReceberam && (viu || marca(leituras, p, "entregue") >= ordem);
  }
  if (todosViram) return EstadoDoTique::lida;
  if (todosReceberam) return EstadoDoTique::entregue;
  return EstadoDoTique::enviado;
}

std::string horaCurta(std::int64_t segundos) {
  if (segundos < 1) return {};
  std::time_t t = std::time_t(segundos);
  std::tm local{};
  localtime_r(&t, &local);
  char b[8];
  std::snprintf(b, sizeof b, "%02d:%02d", local.tm_hour, local.tm_min);
  return b;
}

std::string textoDoVistoPorUltimo(std::int64_t segundos) { return textoDoVistoPorUltimo(segundos, std::time(nullptr)); }

std::string textoDoVistoPorUltimo(std::int64_t segundos, std::int64_t) {
  return std::string(t("visto por último hoje às")) + " " + horaCurta(segundos);
}

GtkWidget* Tique(EstadoDoTique estado, std::function<void()>) {
  GtkWidget* w = gtk_image_new_from_icon_name("object-select-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(w, (std::string("tique-") + nomeDoTique(estado)).c_str());
  return w;
}

GtkWidget* ListaDoLidoPor(const std::vector<LeitorDaMensagem>&, const std::string&) {
  GtkWidget* w = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(w, "equipe-lido-por");
  return w;
}

base::Tarefa<void> mostrarLidoPor(GtkWidget*, std::vector<LeitorDaMensagem>, std::string) { co_return; }

EstadoDoTique tiqueDoCompartilhado(const ChatCompartilhado&, const Message&) { return EstadoDoTique::enviado; }

GtkWidget* TiqueCompartilhado(const Message&) { return Tique(EstadoDoTique::enviado); }

} // namespace zerezi
