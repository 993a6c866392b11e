#include "ui/mensagem/cartoes/escopo_da_sanfona.hpp"

#include <gtk/gtk.h>

#include "data/registros/acao_da_ia.hpp"
#include "ui/mensagem/cartoes/cartao_de_ferramentas.hpp"

namespace zerezi {
namespace {

constexpr const char* kId = "escopo-da-sanfona-id";
constexpr const char* kIntercalada = "sanfona-intercalada";

struct Intercalada {
  const Store* store = nullptr;
  GtkWidget* raiz = nullptr;
  GtkWidget* cartao = nullptr;
  std::vector<AcaoDaIa> acoes;
  EntradasDaSanfonaIntercalada entradas;
  std::string chave;
};

Intercalada* intercaladaDe(GtkWidget* w) {
  return static_cast<Intercalada*>(g_object_get_data(G_OBJECT(w), kIntercalada));
}

EntradasDoCartaoDeFerramentas doCartao(const Intercalada& s) {
  return {&s.acoes, s.entradas.emCurso, s.entradas.emCurso.empty() ? std::nullopt : s.entradas.progresso, s.chave};
}

// The card is brought up to date only when the scope's id changed.
void releEscopo(GtkWidget* w) {
  Intercalada* s = intercaladaDe(w);
  if (!s) return;
  const std::string chave = escopoDaSanfonaDe(w).value_or("");
  if (chave == s->chave) return;
  s->chave = chave;
  atualizarCartaoDeFerramentas(s->cartao, doCartao(*s));
}

void releAbaixo(GtkWidget* w, gpointer) {
  releEscopo(w);
  if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), releAbaixo, nullptr);
}

} // namespace

GtkWidget* EscopoDaSanfona(const std::string& id, GtkWidget* conteudo) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "escopo-da-sanfona");
  g_object_set_data_full(G_OBJECT(caixa), kId, g_strdup(id.c_str()), g_free);
  if (conteudo) gtk_box_pack_start(GTK_BOX(caixa), conteudo, FALSE, FALSE, 0);
  gtk_widget_show(caixa);
  return caixa;
}

void definirEscopoDaSanfona(GtkWidget* escopo, const std::string& id) {
  const char* atual = static_cast<const char*>(g_object_get_data(G_OBJECT(escopo), kId));
  if (atual && id == atual) return;
  g_object_set_data_full(G_OBJECT(escopo), kId, g_strdup(id.c_str()), g_free);
  gtk_container_forall(GTK_CONTAINER(escopo), releAbaixo, nullptr);
}

std::optional<std::string> escopoDaSanfonaDe(GtkWidget* w) {
  for (GtkWidget* p = w ? gtk_widget_get_parent(w) : nullptr; p; p = gtk_widget_get_parent(p))
    if (const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(p), kId))) return std::string(id);
  return std::nullopt;
}

GtkWidget* SanfonaIntercaladaDeAcoes(const Store& store, const EntradasDaSanfonaIntercalada& e) {
  auto* s = new Intercalada;
  s->store = &store;
  s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(s->raiz, "sanfona-intercalada-de-acoes");
  g_object_set_data_full(G_OBJECT(s->raiz), kIntercalada, s, [](gpointer d) { delete static_cast<Intercalada*>(d); });
  s->entradas = e;
  s->entradas.acoes = nullptr;
  if (e.acoes) s->acoes = *e.acoes;
  s->cartao = CartaoDeFerramentas(store, doCartao(*s));
  gtk_box_pack_start(GTK_BOX(s->raiz), s->cartao, FALSE, FALSE, 0);
  auto reler = +[](GtkWidget* w, GtkWidget*, gpointer) { releEscopo(w); };
  g_signal_connect(s->raiz, "parent-set", G_CALLBACK(reler), nullptr);
  g_signal_connect(s->raiz, "hierarchy-changed", G_CALLBACK(reler), nullptr);
  gtk_widget_show(s->raiz);
  return s->raiz;
}

void atualizarSanfonaIntercaladaDeAcoes(GtkWidget* w, const EntradasDaSanfonaIntercalada& e) {
  Intercalada* s = intercaladaDe(w);
  if (!s) return;
  s->entradas = e;
  s->entradas.acoes = nullptr;
  s->acoes = e.acoes ? *e.acoes : std::vector<AcaoDaIa>{};
  s->chave = escopoDaSanfonaDe(w).value_or("");
  atualizarCartaoDeFerramentas(s->cartao, doCartao(*s));
}

} // namespace zerezi
