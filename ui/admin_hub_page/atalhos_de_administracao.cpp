#include "ui/admin_hub_page/atalhos_de_administracao.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "base/tipos_gio.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "ui/admin/relatos_admin_page.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/provedores/estado_do_provedor.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct Contas {
  AppState& estado;
  GtkWidget* busca = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* erro = nullptr;
  int pedido = 0; // only the latest search draws
};

const nlohmann::json* itensDe(const nlohmann::json& r) {
  if (r.is_array()) return &r;
  for (const char* k : {"users", "contas", "items"})
    if (r.is_object() && r.contains(k) && r[k].is_array()) return &r[k];
  return nullptr;
}

std::string textoDe(const nlohmann::json& item, const char* chave) {
  if (!item.is_object() || !item.contains(chave) || !item[chave].is_string()) return {};
  return item[chave].get<std::string>();
}

void mostrar(Contas& c, const nlohmann::json& resposta) {
  gtk::esvaziar(c.lista);
  const nlohmann::json* itens = itensDe(resposta);
  if (!itens || itens->empty()) {
    GtkWidget* nada = gtk_label_new(t("Nenhuma conta encontrada."));
    gtk_widget_set_name(nada, "admin-contas-nada");
    gtk_box_pack_start(GTK_BOX(c.lista), nada, FALSE, FALSE, 0);
  } else {
    for (const auto& item : *itens) {
      std::string linha = textoDe(item, "email");
      const std::string nome = textoDe(item, "name").empty() ? textoDe(item, "nome") : textoDe(item, "name");
      if (!nome.empty()) linha = nome + " · " + linha;
      GtkWidget* r = gtk_label_new(linha.c_str());
      gtk_widget_set_name(r, "admin-conta");
      gtk_label_set_xalign(GTK_LABEL(r), 0);
      gtk_box_pack_start(GTK_BOX(c.lista), r, FALSE, FALSE, 0);
    }
  }
  gtk_widget_show_all(c.lista);
}

base::Tarefa<void> buscar(std::shared_ptr<Contas> c, WidgetVivo vivo, std::string q) {
  const int meu = ++c->pedido;
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  gtk_label_set_text(GTK_LABEL(c->erro), "");
  std::optional<nlohmann::json> resposta;
  std::string falha;
  try {
    auto cliente = co_await sincronizacaoDaConta(c->estado).clienteDaConta();
    if (!cliente) {
      falha = t("Entre na sua conta para usar a administração.");
    } else {
      resposta = co_await cliente->adminContas(q);
    }
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  // Late answers (page gone, newer search, other account) are dropped.
  if (!vivo || meu != c->pedido || !guarda.atual(antes)) co_return;
  if (!falha.empty()) {
    gtk::esvaziar(c->lista);
    gtk_label_set_text(GTK_LABEL(c->erro), falha.c_str());
    co_return;
  }
  mostrar(*c, *resposta);
}

} // namespace

GtkWidget* PaginaDeContasAdmin(AppState& estado) {
  auto c = std::make_shared<Contas>(Contas{estado});
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, "admin-contas");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 18);
  GtkWidget* titulo = gtk_label_new(t("Contas"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(raiz), titulo, FALSE, FALSE, 0);
  c->busca = gtk_search_entry_new();
  gtk_widget_set_name(c->busca, "admin-contas-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(c->busca), t("E-mail ou nome"));
  gtk_box_pack_start(GTK_BOX(raiz), c->busca, FALSE, FALSE, 0);
  c->erro = gtk_label_new("");
  gtk_widget_set_name(c->erro, "admin-contas-erro");
  gtk_label_set_xalign(GTK_LABEL(c->erro), 0);
  gtk_label_set_line_wrap(GTK_LABEL(c->erro), TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), c->erro, FALSE, FALSE, 0);
  c->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(c->lista, "admin-contas-lista");
  gtk_box_pack_start(GTK_BOX(raiz), c->lista, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-contas-admin", new std::shared_ptr<Contas>(c),
                         [](gpointer p) { delete static_cast<std::shared_ptr<Contas>*>(p); });
  // The search fires when typing pauses (the entry's own delay).
  g_signal_connect(c->busca, "search-changed", G_CALLBACK(+[](GtkSearchEntry* b, gpointer d) {
                     auto& c = *static_cast<std::shared_ptr<Contas>*>(d);
                     GtkWidget* raiz = gtk_widget_get_ancestor(GTK_WIDGET(b), GTK_TYPE_BOX);
                     base::disparar(buscar(c, WidgetVivo(raiz), gtk_entry_get_text(GTK_ENTRY(b))),
                                    "buscar contas na administração");
                   }),
                   g_object_get_data(G_OBJECT(raiz), "zerezi-contas-admin"));
  gtk_widget_show_all(raiz);
  base::disparar(buscar(c, WidgetVivo(raiz), ""), "listar contas na administração");
  return raiz;
}

std::vector<AtalhoDeAdministracao> atalhosAdministracaoZerezi(AppState& estado) {
  return {{"system-users-symbolic", [&estado] { return PaginaDeContasAdmin(estado); }, "Contas"},
          {"mail-unread-symbolic", [&estado] { return RelatosAdminPage(estado); }, "Relatos"}};
}

} // namespace zerezi
